// Aboutbox.mcc: the about window. It reads its application's texts each time it
// opens (it is made before it joins an application) and closes on its close gadget.
#include "aboutbox.h"

#include <classlib/classlib.h>
#include <cstring>
#include <muimaster/mui.h>
#include <new>
#include <string>
#include <utility/utility.h>

namespace {

// Version strips this prefix only when the text begins with it. A version without it is shown as
// it stands.
constexpr char kVersionMark[] = "$VER: ";

// The record lives in calloc'd instance memory. It is built by placement new once the superclass
// has made the object, and destroyed by hand in OM_DISPOSE.
struct AboutboxData {
    Object* title = nullptr;
    Object* description = nullptr;
    Object* author = nullptr;
    Object* version = nullptr;
    // The window title is set from this string's c_str(), so the string is kept in the record
    // rather than in a local.
    std::string windowTitle;
};

// Empty when the window has no application yet, when the attribute is not answered, or when it
// answers a null text.
std::string AppText(Object* app, Tag attribute)
{
    IPTR text = 0;
    if (app == nullptr || !GetAttr(attribute, app, &text) || text == 0) {
        return std::string();
    }
    return reinterpret_cast<CONST_STRPTR>(text);
}

// A version string is shown without its "$VER: " mark.
std::string Version(Object* app)
{
    std::string version = AppText(app, MUIA_Application_Version);
    if (version.compare(0, std::strlen(kVersionMark), kVersionMark) == 0) {
        version.erase(0, std::strlen(kVersionMark));
    }
    return version;
}

// The texts start empty; ShowApplicationTexts fills them each time the window opens.
Object* CentredText()
{
    return MUI_NewObject(MUIC_Text, MUIA_Text_PreParse, "\033c", TAG_DONE);
}

IPTR AboutboxNew(Class* cl, Object* trueClass, Msg msg)
{
    Object* title = CentredText();
    Object* description = CentredText();
    Object* author = CentredText();
    Object* version = CentredText();
    Object* texts =
        MUI_NewObject(MUIC_Group, MUIA_Frame, MUIV_Frame_Group, MUIA_Background, MUII_GroupBack,
                      Child, title, Child, description, Child, author, Child, version, TAG_DONE);
    if (texts == nullptr) {
        return 0;
    }
    // These tags come before the caller's list, which follows through TAG_MORE.
    IPTR windowTags[] = {MUIA_Window_Title,
                         reinterpret_cast<IPTR>("About"),
                         MUIA_Window_CloseGadget,
                         TRUE,
                         MUIA_Window_DragBar,
                         TRUE,
                         MUIA_Window_RootObject,
                         reinterpret_cast<IPTR>(texts),
                         TAG_MORE,
                         reinterpret_cast<IPTR>(reinterpret_cast<opSet*>(msg)->ops_AttrList)};
    // The caller's message is copied and only its tag list is swapped, so ops_GInfo passes through
    // unchanged.
    opSet windowMsg = *reinterpret_cast<opSet*>(msg);
    windowMsg.ops_AttrList = reinterpret_cast<TagItem*>(windowTags);
    auto* obj =
        reinterpret_cast<Object*>(DoSuperMethodA(cl, trueClass, reinterpret_cast<Msg>(&windowMsg)));
    if (obj == nullptr) {
        return 0;
    }
    // The record is cleared raw memory. The matching destructor call is in the OM_DISPOSE case.
    auto* data = new (INST_DATA(cl, obj)) AboutboxData;
    data->title = title;
    data->description = description;
    data->author = author;
    data->version = version;
    // The close gadget makes the window set MUIA_Window_Open to FALSE on itself. The 3 counts the
    // words that follow it.
    DoMethod(obj, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Self, 3, MUIM_Set,
             MUIA_Window_Open, FALSE);
    return reinterpret_cast<IPTR>(obj);
}

void ShowApplicationTexts(Object* obj, AboutboxData* data)
{
    // Read on every open, because the window is made before it joins an application.
    Object* app = _app(obj);
    const std::string title = AppText(app, MUIA_Application_Title);
    SetAttrs(data->title, MUIA_Text_Contents, title.c_str(), TAG_DONE);
    SetAttrs(data->description, MUIA_Text_Contents,
             AppText(app, MUIA_Application_Description).c_str(), TAG_DONE);
    SetAttrs(data->author, MUIA_Text_Contents, AppText(app, MUIA_Application_Author).c_str(),
             TAG_DONE);
    SetAttrs(data->version, MUIA_Text_Contents, Version(app).c_str(), TAG_DONE);
    // Example: the title "Demo" gives "About Demo", and an empty title leaves "About".
    data->windowTitle = title.empty() ? "About" : "About " + title;
    SetAttrs(obj, MUIA_Window_Title, data->windowTitle.c_str(), TAG_DONE);
}

IPTR AboutboxDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return AboutboxNew(cl, obj, msg);
    case OM_DISPOSE:
        // The record is destroyed before the chain reaches the root class, which frees the memory.
        InstData<AboutboxData>(cl, obj)->~AboutboxData();
        return DoSuperMethodA(cl, obj, msg);
    case OM_SET: {
        // Only a non-zero MUIA_Window_Open refreshes the texts, before the message goes on to the
        // superclass.
        TagItem* open = FindTagItem(MUIA_Window_Open, reinterpret_cast<opSet*>(msg)->ops_AttrList);
        if (open != nullptr && open->ti_Data != 0) {
            ShowApplicationTexts(obj, InstData<AboutboxData>(cl, obj));
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace

const ClassLibraryInfo kClassLibraryInfo = {sizeof(AboutboxData), AboutboxDispatcher, MUIC_Window};
