/*
 * Builds the fixtures the clip view tests share. A custom Notify subclass stands in as a clip's
 * owner: it records every kSelectedClip value set on it and every kRemoveClip request, and carries
 * each removal out by taking the clip out of its lane and disposing of it. OpenStage builds an
 * application whose one window holds horizontal lane groups of clips wired to that owner, and
 * CloseStage disposes of both. NewOwner creates the owner class on first use and DeleteOwnerClass
 * deletes it, so it must run after every owner object is gone. SaveAndRead writes a window picture
 * as PNG and reads it back as 0xRRGGBB pixels.
 */
#include "sound_rig.h"

#include <cairo.h>
#include <cstring>
#include <new>
#include <support/pcm.h>
#include <utility/utility.h>

namespace {

// Set by the first successful NewOwner and reused after that; Record reads instance data through
// it, so it must still exist while any owner is in use.
MUI_CustomClass* ownerClass = nullptr;

// The record holds vectors, so OM_NEW builds it with placement new and OM_DISPOSE runs its
// destructor by hand.
struct OwnerData {
    OwnerRecord record;
};

// The kRemoveClip message as this dispatcher reads it: the clip to take out and the lane group
// holding it.
struct RemoveClipMsg {
    IPTR MethodID;
    Object* clip;
    Object* lane;
};

// The request and its task are recorded before anything is done, so a test can check them after
// the clip is gone; if the lane refuses MUIM_Group_InitChange, the clip stays but the removal is
// still recorded.
IPTR RemoveClip(Class* cl, Object* obj, Msg msg)
{
    auto* remove = reinterpret_cast<RemoveClipMsg*>(msg);
    OwnerRecord& record = InstData<OwnerData>(cl, obj)->record;
    record.removals.emplace_back(remove->clip, remove->lane);
    record.removalTask = FindTask(nullptr);
    if (DoMethod(remove->lane, MUIM_Group_InitChange)) {
        DoMethod(remove->lane, OM_REMMEMBER, remove->clip);
        // After this the pointer kept in removals is only good for comparison.
        MUI_DisposeObject(remove->clip);
        DoMethod(remove->lane, MUIM_Group_ExitChange);
    }
    return 0;
}

IPTR OwnerDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        // Instance data is built only once the superclass has made the object; a null result is
        // passed straight back.
        auto* made = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
        if (made != nullptr) {
            new (InstData<OwnerData>(cl, made)) OwnerData;
        }
        return reinterpret_cast<IPTR>(made);
    }
    case OM_DISPOSE:
        // The vectors are destroyed before the superclass frees the memory they live in.
        InstData<OwnerData>(cl, obj)->~OwnerData();
        return DoSuperMethodA(cl, obj, msg);
    case OM_SET: {
        // Each kSelectedClip tag in one OM_SET is appended in order, repeats included; the whole
        // tag list still goes on to the superclass.
        TagItem* walk = reinterpret_cast<opSet*>(msg)->ops_AttrList;
        while (TagItem* tag = NextTagItem(&walk)) {
            if (tag->ti_Tag == kSelectedClip) {
                InstData<OwnerData>(cl, obj)->record.selected.push_back(LONG(tag->ti_Data));
            }
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    case kRemoveClip:
        return RemoveClip(cl, obj, msg);
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace

Object* NewOwner()
{
    if (ownerClass == nullptr) {
        // If creation fails, ownerClass stays null, NewOwner returns null and the next call tries
        // again.
        ownerClass = MUI_CreateCustomClass(nullptr, MUIC_Notify, nullptr, sizeof(OwnerData),
                                           OwnerDispatcher);
    }
    return ownerClass != nullptr ? NewObject(ownerClass->mcc_Class, nullptr, TAG_DONE) : nullptr;
}

OwnerRecord& Record(Object* owner)
{
    // Precondition: owner was made by NewOwner, and the class has not been deleted.
    return InstData<OwnerData>(ownerClass->mcc_Class, owner)->record;
}

void DeleteOwnerClass()
{
    // If MUI refuses the deletion, the pointer is kept so a later call can try again.
    if (ownerClass != nullptr && MUI_DeleteCustomClass(ownerClass)) {
        ownerClass = nullptr;
    }
}

std::vector<UBYTE> BigEndian(const std::vector<std::int16_t>& samples)
{
    return testsupport::BigEndianPcm(samples);
}

Object* NewClip(const ClipForm& form)
{
    // A null pcm gives a descriptor with no data and size 0; bits are fixed at 16 to match
    // BigEndian's output.
    PcmBufferDesc desc{form.pcm != nullptr ? const_cast<UBYTE*>(form.pcm->data()) : nullptr,
                       form.pcm != nullptr ? ULONG(form.pcm->size()) : 0};
    return MUI_NewObject(MUIC_Sound, MUIA_Sound_Data, &desc, MUIA_Sound_Channels, form.channels,
                         MUIA_Sound_Rate, form.rate, MUIA_Sound_Bits, 16, MUIA_Sound_Width,
                         form.width, MUIA_Sound_Height, form.height, MUIA_Sound_Name, form.name,
                         MUIA_Sound_Owner, form.owner, MUIA_Sound_Lane, form.lane, TAG_DONE);
}

Stage OpenStage(const std::vector<UBYTE>& pcm, int lanes, int clipsPerLane, ULONG width,
                ULONG channels)
{
    Stage stage;
    stage.owner = NewOwner();
    // A vertical root of lanes, each a horizontal group of clips, with a fixed 60-pixel rectangle
    // below as empty room to click or rest the pointer on.
    Object* root = MUI_NewObject(MUIC_Group, TAG_DONE);
    for (int l = 0; l < lanes; ++l) {
        Object* lane = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, TAG_DONE);
        stage.lanes.push_back(lane);
        // One row per lane, so clips[l][c] is the c-th member of lanes[l].
        stage.clips.emplace_back();
        for (int c = 0; c < clipsPerLane; ++c) {
            ClipForm form;
            form.pcm = &pcm;
            form.channels = channels;
            form.width = width;
            form.owner = stage.owner;
            form.lane = lane;
            Object* clip = NewClip(form);
            stage.clips.back().push_back(clip);
            DoMethod(lane, OM_ADDMEMBER, clip);
        }
        DoMethod(root, OM_ADDMEMBER, lane);
    }
    stage.room = MUI_NewObject(MUIC_Rectangle, MUIA_FixHeight, 60, TAG_DONE);
    DoMethod(root, OM_ADDMEMBER, stage.room);
    stage.window =
        MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Soundtest", WindowContents, root, TAG_DONE);
    stage.app =
        MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Soundtest", MUIA_Application_Base,
                      "Soundtest", SubWindow, stage.window, TAG_DONE);
    // If the application could not be made, the Stage comes back with app null and the window
    // never opens.
    if (stage.app != nullptr) {
        SetAttrs(stage.window, MUIA_Window_Open, TRUE, TAG_DONE);
        MuiTestProcess(stage.app);
    }
    return stage;
}

void CloseStage(Stage& stage)
{
    // The owner is not part of the application's tree, so it is disposed of on its own.
    MUI_DisposeObject(stage.app);
    DisposeObject(stage.owner);
    stage = Stage{};
}

bool SaveAndRead(Object* window, const std::string& name, Picture& picture)
{
    // CTest runs every test in a process of its own and several at once: a picture
    // named only for what it shows would be written by one test while another reads
    // it back, so each test's pictures carry its name.
    std::string prefix;
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
        prefix = std::string(test->test_suite_name()) + "." + test->name() + ".";
        for (char& c : prefix) {
            c = c == '/' ? '_' : c; // a parameterised test's name holds slashes
        }
    }
    // For example, test SoundStage.IsExactlyAsLargeAsItsTile and name sound_stage.png give
    // TEST_OUTPUT/SoundStage.IsExactlyAsLargeAsItsTile.sound_stage.png; outside a running test the
    // prefix is empty.
    const std::string path = std::string(TEST_OUTPUT) + "/" + prefix + name;
    if (!MuiTestSaveWindowPng(window, path.c_str())) {
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    // Cairo requires a flush before the raw data pointer is read.
    cairo_surface_flush(surface);
    picture.width = cairo_image_surface_get_width(surface);
    picture.height = cairo_image_surface_get_height(surface);
    picture.pixels.resize(std::size_t(picture.width) * picture.height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows may be padded, so row y starts at y * stride, not at y * width * 4.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            std::uint32_t argb = 0;
            // Each cairo pixel is a native-endian 32-bit word, 0xAARRGGBB; the mask drops the
            // alpha byte.
            std::memcpy(&argb, data + std::size_t(y) * stride + 4 * x, 4);
            picture.pixels[std::size_t(y) * picture.width + x] = argb & 0xFFFFFF;
        }
    }
    cairo_surface_destroy(surface);
    return true;
}

// For example, 0xFFCCCC gives 255 here, and 204 from Green and from Blue.
int Red(std::uint32_t pixel)
{
    return int((pixel >> 16) & 0xFF);
}

int Green(std::uint32_t pixel)
{
    return int((pixel >> 8) & 0xFF);
}

int Blue(std::uint32_t pixel)
{
    return int(pixel & 0xFF);
}

void ClickAt(Object* app, Object* window, LONG x, LONG y)
{
    MuiTestMouseButton(window, x, y, SELECTDOWN);
    MuiTestMouseButton(window, x, y, SELECTUP);
    // One pass serves both the press and the release.
    MuiTestProcess(app);
}
