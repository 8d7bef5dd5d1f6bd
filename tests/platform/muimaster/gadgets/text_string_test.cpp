// Text.mui and String.mui: what they show, and when a string notifies.
#include "gadget_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

namespace {

using TextAndString = GadgetWindow;

// Text keeps multi-line contents, ignores a set whose text equals its current one, and keeps its
// own copy of what it is given.
TEST_F(TextAndString, TextShowsItsLinesAndDropsAnEqualSet)
{
    Object* text = MUI_NewObject(MUIC_Text, MUIA_Text_Contents, "first\nsecond", TAG_DONE);
    ASSERT_TRUE(Open({text}));
    EXPECT_EQ(TextOf(text), "first\nsecond");
    Watch(text, MUIA_Text_Contents);
    // A std::string is used so its buffer can be overwritten after the set. If the object kept the
    // pointer, TextOf would read "overwritten".
    std::string changed = "first\nsecond";
    SetAttrs(text, MUIA_Text_Contents, changed.c_str(), TAG_DONE);
    // The equal text comes from a different buffer, so equality is judged by the text, not the
    // pointer.
    EXPECT_TRUE(Seen().empty()) << "the same text again";
    changed = "third";
    SetAttrs(text, MUIA_Text_Contents, changed.c_str(), TAG_DONE);
    changed = "overwritten";
    EXPECT_EQ(TextOf(text), "third") << "the text is a copy";
    EXPECT_EQ(Seen().size(), 1U);
}

TEST_F(TextAndString, StringSetToItsOwnTextDoesNotNotify)
{
    Object* string = MUI_NewObject(MUIC_String, MUIA_String_Contents, "Sounds/a.wav", TAG_DONE);
    ASSERT_TRUE(Open({string}));
    Watch(string, MUIA_String_Contents);
    // Setting the text the string already holds sends nothing. Setting "Sounds/b.wav" twice
    // notifies only on the first set.
    SetAttrs(string, MUIA_String_Contents, "Sounds/a.wav", TAG_DONE);
    EXPECT_TRUE(Seen().empty());
    SetAttrs(string, MUIA_String_Contents, "Sounds/b.wav", TAG_DONE);
    SetAttrs(string, MUIA_String_Contents, "Sounds/b.wav", TAG_DONE);
    ASSERT_EQ(Seen().size(), 1U);
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(Seen()[0]), "Sounds/b.wav");
    // A pair of strings that copy each change to each other settles after one round.
    Object* other = MUI_NewObject(MUIC_String, TAG_DONE);
    ASSERT_NE(other, nullptr);
    // The two notifies form a cycle. A set on other sets string, whose notify sets other to the
    // same text, and that equal set is dropped, so the chain ends.
    DoMethod(string, MUIM_Notify, MUIA_String_Contents, MUIV_EveryTime, other, 3, MUIM_Set,
             MUIA_String_Contents, MUIV_TriggerValue);
    DoMethod(other, MUIM_Notify, MUIA_String_Contents, MUIV_EveryTime, string, 3, MUIM_Set,
             MUIA_String_Contents, MUIV_TriggerValue);
    SetAttrs(other, MUIA_String_Contents, "c.wav", TAG_DONE);
    EXPECT_EQ(TextOf(string), "c.wav");
    // The two notifications are "Sounds/b.wav" from earlier plus "c.wav" arriving through other;
    // the echo adds nothing.
    EXPECT_EQ(Seen().size(), 2U);
    MUI_DisposeObject(other);
}

TEST_F(TextAndString, TypedTextCountsOnReturnOnly)
{
    Object* string = MUI_NewObject(MUIC_String, MUIA_String_Contents, "", TAG_DONE);
    ASSERT_TRUE(Open({string}));
    Watch(string, MUIA_String_Contents);
    auto* edit = qobject_cast<QLineEdit*>(QtGadgetOf(string));
    ASSERT_NE(edit, nullptr);
    edit->window()->activateWindow();
    edit->setFocus();
    // Typing changes only the Qt line edit; the MUI contents stay "" and nothing notifies until
    // Return.
    TypeText(edit, "drum.wav");
    Process();
    EXPECT_EQ(edit->text().toStdString(), "drum.wav");
    EXPECT_TRUE(Seen().empty()) << "no notification while typing";
    EXPECT_EQ(TextOf(string), "");
    // A Return key sent to the window commits the edited text, with one notification carrying it.
    ASSERT_TRUE(MuiTestRawKey(window, RAWKEY_RETURN, 0));
    Process();
    ASSERT_EQ(Seen().size(), 1U);
    EXPECT_EQ(TextOf(string), "drum.wav");
    // Return again without a change commits nothing new.
    ASSERT_TRUE(MuiTestRawKey(window, RAWKEY_RETURN, 0));
    Process();
    EXPECT_EQ(Seen().size(), 1U);
}

} // namespace
