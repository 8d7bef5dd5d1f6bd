/*
 * Makes the framework's intuition classes on ROOTCLASS, all with the one dispatcher below, each
 * keeping its node factory in cl_UserData; an object's instance data holds the MediaNode its
 * factory made. OM_NEW runs the factory on the creation tags before the root object exists, and
 * OM_DISPOSE unlinks and deletes the node. The framework's other methods go to the node's
 * virtuals. NodeOf tells a framework object by finding that dispatcher in its class chain.
 */
#include <reggae/audiooutput.h>
#include <reggae/filedecoder.h>
#include <reggae/fileoutput.h>
#include <reggae/mediaclasses.h>
#include <reggae/memorystream.h>
#include <reggae/pcmencoder.h>
#include <reggae/rawaudiofilter.h>

namespace {

using Factory = MediaNode* (*)(TagItem* tags, LONG* error);

struct Instance {
    MediaNode* node;
};

IPTR Dispatcher(Class* cl, Object* obj, Msg msg);

struct MediaClasses {
    Class* decoder = nullptr;
    Class* encoder = nullptr;
};

Class* MakeMediaClass(CONST_STRPTR name, Factory factory)
{
    Class* cl = MakeClass(name, ROOTCLASS, nullptr, sizeof(Instance), 0);
    if (cl) {
        cl->cl_Dispatcher = Dispatcher;
        cl->cl_UserData = reinterpret_cast<APTR>(factory);
        // Only named classes go to the public list, where NewObject finds them by name; the
        // nameless decoder and encoder are reached only through the pointers kept in MediaClasses.
        if (name) {
            AddClass(cl);
        }
    }
    return cl;
}

// Made once, when the library is loaded, so that NewObject finds the public names
// before any other call of the framework; the classes live as long as the program.
MediaClasses& TheClasses()
{
    static MediaClasses* classes = [] {
        auto* made = new MediaClasses;
        MakeMediaClass("memory.stream", MakeMemoryStream);
        MakeMediaClass("rawaudio.filter", MakeRawAudioFilter);
        MakeMediaClass("audio.output", MakeAudioOutput);
        MakeMediaClass("file.output", MakeFileOutput);
        made->decoder = MakeMediaClass(nullptr, MakeFileDecoder);
        made->encoder = MakeMediaClass(nullptr, MakePcmEncoder);
        return made;
    }();
    return *classes;
}

[[maybe_unused]] const bool classesMade = (TheClasses(), true);

MediaNode* NodeIn(Class* cl, Object* obj)
{
    return InstData<Instance>(cl, obj)->node;
}

IPTR New(Class* cl, Object* obj, opSet* msg)
{
    LONG error = RGERR_NONE;
    auto factory = reinterpret_cast<Factory>(cl->cl_UserData);
    MediaNode* node = factory(msg->ops_AttrList, &error);
    if (!node) {
        // A factory may fail without setting an error; RGERR_NO_MEMORY then stands in the slot.
        SetErrorSlot(msg->ops_AttrList, error != RGERR_NONE ? error : RGERR_NO_MEMORY);
        return 0;
    }
    // The node is made first so that a bad tag fails before any object exists; if the root object
    // fails, the node is deleted here, as no Dispose will run.
    auto* made = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (!made) {
        delete node;
        SetErrorSlot(msg->ops_AttrList, RGERR_NO_MEMORY);
        return 0;
    }
    InstData<Instance>(cl, made)->node = node;
    return reinterpret_cast<IPTR>(made);
}

IPTR Dispose(Class* cl, Object* obj, Msg msg)
{
    // DisconnectAll comes before delete so that no source or consumer keeps a pointer to the
    // deleted node.
    if (MediaNode* node = NodeIn(cl, obj)) {
        node->DisconnectAll();
        delete node;
        InstData<Instance>(cl, obj)->node = nullptr;
    }
    return DoSuperMethodA(cl, obj, msg);
}

IPTR Dispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return New(cl, obj, reinterpret_cast<opSet*>(msg));
    case OM_DISPOSE:
        return Dispose(cl, obj, msg);
    case RGM_GetPortAttr: {
        auto* m = reinterpret_cast<rgpGetPortAttr*>(msg);
        return NodeIn(cl, obj)->GetPortAttr(ULONG(m->Port), m->Attr, m->Storage) ? TRUE : FALSE;
    }
    case RGM_SetPortAttr: {
        auto* m = reinterpret_cast<rgpSetPortAttr*>(msg);
        return NodeIn(cl, obj)->SetPortAttr(ULONG(m->Port), m->Attr, m->Value) ? TRUE : FALSE;
    }
    case RGM_Pull: {
        auto* m = reinterpret_cast<rgpPull*>(msg);
        // A NULL buffer returns 0 bytes without reaching the node.
        if (!m->Buffer) {
            return 0;
        }
        // A length wider than ULONG is cut to the largest ULONG, e.g. 2^33 becomes 4294967295; the
        // node then delivers at most that many.
        const ULONG length = m->Length > 0xFFFFFFFFu ? 0xFFFFFFFFu : ULONG(m->Length);
        return NodeIn(cl, obj)->Pull(ULONG(m->Port), static_cast<UBYTE*>(m->Buffer), length);
    }
    case RGM_SignalAtEnd: {
        auto* m = reinterpret_cast<rgpSignalAtEnd*>(msg);
        NodeIn(cl, obj)->SignalAtEnd(m->SigTask, ULONG(m->SigBit));
        return 0;
    }
    case RGM_Start:
        return NodeIn(cl, obj)->Start() ? TRUE : FALSE;
    case RGM_Position: {
        auto* m = reinterpret_cast<rgpPosition*>(msg);
        return m->Storage && NodeIn(cl, obj)->Position(ULONG(m->Port), m->Storage) ? TRUE : FALSE;
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace

Object* NewMediaObject(MediaKind kind, TagItem* tags)
{
    // Any kind other than Decoder gives the encoder class.
    Class* cl = kind == MediaKind::Decoder ? TheClasses().decoder : TheClasses().encoder;
    if (!cl) {
        SetErrorSlot(tags, RGERR_NO_MEMORY);
        return nullptr;
    }
    return NewObjectA(cl, nullptr, tags);
}

MediaNode* NodeOf(Object* obj)
{
    if (!obj) {
        return nullptr;
    }
    for (Class* cl = OCLASS(obj); cl; cl = cl->cl_Super) {
        // The check is on the shared dispatcher, so any of the framework classes, and a subclass
        // of one, matches; NodeIn takes the matching class so the instance data is read at that
        // class's offset.
        if (cl->cl_Dispatcher == Dispatcher) {
            return NodeIn(cl, obj);
        }
    }
    return nullptr;
}
