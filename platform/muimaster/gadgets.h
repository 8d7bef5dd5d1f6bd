// The built-in gadget classes: texts, strings, pop-up strings with a file
// requester, cycles, numeric controls, gauges and pictures.
#pragma once

#include <muimaster/area.h>

constexpr CONST_STRPTR MUIC_Text = "Text.mui";
constexpr CONST_STRPTR MUIC_String = "String.mui";
constexpr CONST_STRPTR MUIC_Popstring = "Popstring.mui";
constexpr CONST_STRPTR MUIC_Popasl = "Popasl.mui";
constexpr CONST_STRPTR MUIC_Cycle = "Cycle.mui";
constexpr CONST_STRPTR MUIC_Numeric = "Numeric.mui";
constexpr CONST_STRPTR MUIC_Slider = "Slider.mui";
constexpr CONST_STRPTR MUIC_Numericbutton = "Numericbutton.mui";
constexpr CONST_STRPTR MUIC_Gauge = "Gauge.mui";
constexpr CONST_STRPTR MUIC_Dtpic = "Dtpic.mui";
constexpr CONST_STRPTR MUIC_Image = "Image.mui";

constexpr Tag MUIA_Text_Contents = 0x80420401; // ISG STRPTR (copied); "\n" breaks lines
constexpr Tag MUIA_Text_PreParse = 0x80420402; // ISG STRPTR
constexpr Tag MUIA_Text_SetMin = 0x80420403;   // I.. BOOL

constexpr Tag MUIA_String_Contents = 0x80420410; // ISG STRPTR (copied)
constexpr Tag MUIA_String_MaxLen = 0x80420411;   // I.G LONG
constexpr Tag MUIA_String_Accept = 0x80420412;   // ISG STRPTR

constexpr Tag MUIA_Popstring_String = 0x80420420; // I.G Object*: the string, owned
constexpr Tag MUIA_Popstring_Button = 0x80420421; // I.G Object*: the button, owned
constexpr Tag MUIA_Popasl_Type = 0x80420422;      // I.G ULONG: ASL_FileRequest
constexpr Tag MUIA_Popasl_Active = 0x80420423;    // ..G BOOL: the requester is open

constexpr Tag MUIA_Cycle_Entries = 0x80420430; // I.. STRPTR*: NULL-terminated
constexpr Tag MUIA_Cycle_Active = 0x80420431;  // ISG LONG

constexpr Tag MUIA_Numeric_Value = 0x80420440;   // ISG LONG: kept within min and max
constexpr Tag MUIA_Numeric_Min = 0x80420441;     // ISG LONG (0)
constexpr Tag MUIA_Numeric_Max = 0x80420442;     // ISG LONG (100)
constexpr Tag MUIA_Numeric_Default = 0x80420443; // ISG LONG
constexpr Tag MUIA_Numeric_Format = 0x80420444;  // ISG STRPTR
constexpr Tag MUIA_Slider_Horiz = 0x80420445;    // I.G BOOL

constexpr Tag MUIA_Gauge_Max = 0x80420450;      // ISG LONG
constexpr Tag MUIA_Gauge_Current = 0x80420451;  // ISG LONG: painted at once
constexpr Tag MUIA_Gauge_InfoText = 0x80420452; // ISG STRPTR (copied)
constexpr Tag MUIA_Gauge_Horiz = 0x80420453;    // I.G BOOL

constexpr Tag MUIA_Dtpic_Name = 0x80420460; // ISG STRPTR: an image file

constexpr Tag MUIA_Image_Spec = 0x80420470; // I.. IPTR: MUII_* number

// MUI_MakeObject types.
constexpr IPTR MUIO_Label = 1;          // (CONST_STRPTR label, ULONG flags)
constexpr IPTR MUIO_Button = 2;         // (CONST_STRPTR label)
constexpr IPTR MUIO_Checkmark = 3;      // (CONST_STRPTR label)
constexpr IPTR MUIO_Cycle = 4;          // (CONST_STRPTR label, STRPTR* entries)
constexpr IPTR MUIO_String = 5;         // (CONST_STRPTR label, LONG maxlen)
constexpr IPTR MUIO_PopButton = 6;      // (IPTR image)
constexpr IPTR MUIO_HSpace = 7;         // (LONG space)
constexpr IPTR MUIO_VSpace = 8;         // (LONG space)
constexpr IPTR MUIO_HBar = 9;           // (LONG space)
constexpr IPTR MUIO_MenustripNM = 10;   // (NewMenu* table, ULONG flags)
constexpr IPTR MUIO_Slider = 11;        // (CONST_STRPTR label, LONG min, LONG max)
constexpr IPTR MUIO_NumericButton = 12; // (CONST_STRPTR label, LONG min, LONG max, STRPTR format)

constexpr ULONG MUIO_Label_SingleFrame = 1 << 8;
constexpr ULONG MUIO_Label_DoubleFrame = 1 << 9;
constexpr ULONG MUIO_Label_LeftAligned = 1 << 10;
constexpr ULONG MUIO_Label_Centered = 1 << 11; // 0x800
constexpr ULONG MUIO_Label_FreeVert = 1 << 12;

constexpr ULONG MUIO_MenustripNM_CommandKeyCheck = 1 << 0;
