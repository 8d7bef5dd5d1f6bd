// The framework's intuition classes: four public ones by name and two private
// ones (decoder, encoder) made through the framework's functions. All share one
// dispatcher that hands the methods to the object's node.
#pragma once

#include <reggae/medianode.h>

enum class MediaKind { Decoder, Encoder };

// An object of a private class; NULL with the code in the tags' error slot.
Object* NewMediaObject(MediaKind kind, TagItem* tags);
// The node of a framework object; NULL for any other object.
MediaNode* NodeOf(Object* obj);
