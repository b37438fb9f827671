// SPDX-License-Identifier: MIT
// The Windows program's resource script holds the same dialogs as the program's own template tables
// (app/Resources.cpp), which the other window systems build from: every caption, size, font, style the tables name,
// and every control's id, kind, text and place, in order. The about item's text and the two icons are checked too.
// The script is linked into this test program, so the resources read here are the ones the exe carries.
#include "app/Resources.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

// The resource table's own LoadString, not the Win32 macro for LoadStringW.
#undef LoadString

namespace {

using Platform::ControlKind;

// Reads a dialog resource in the extended layout that the resource compiler writes for DIALOGEX.
class TemplateReader {
public:
    explicit TemplateReader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}

    // Copies the next value out and moves past it. Past the end it returns zero and sets a flag
    // that stays set, so callers can read on and ask Failed once at the end. The copy also avoids
    // reading through a misaligned pointer.
    template <typename T> T Read()
    {
        T value{};
        if (m_offset + sizeof(T) > m_size) {
            m_failed = true;
            return value;
        }
        std::memcpy(&value, m_data + m_offset, sizeof(T));
        m_offset += sizeof(T);
        return value;
    }
    // A text, or an ordinal (given as "#N").
    std::string ReadTextOrOrdinal()
    {
        // The first word decides: FFFF means that an ordinal follows, 0 is an empty text, and
        // anything else is already the first character of a text that ends at a zero word.
        const WORD first = Read<WORD>();
        if (first == 0xFFFF)
            return "#" + std::to_string(Read<WORD>());
        std::wstring text;
        for (WORD c = first; c != 0 && !m_failed; c = Read<WORD>())
            text.push_back(static_cast<wchar_t>(c));
        return Platform::Narrow(text);
    }
    // Rounds up to a multiple of four, counted from the start of the resource: 5 becomes 8, and 8
    // stays.
    void AlignToDword() { m_offset = (m_offset + 3) & ~size_t{3}; }
    // May move beyond the end without setting the flag; Failed therefore compares the offset as
    // well.
    void Skip(size_t bytes) { m_offset += bytes; }
    bool Failed() const { return m_failed || m_offset > m_size; }

private:
    const BYTE* m_data;
    size_t m_size;
    size_t m_offset = 0;
    bool m_failed = false;
};

struct ReadControl {
    int id;
    // Empty for a window class or button type that the template tables have no kind for, which
    // then fails the comparison with the table.
    std::optional<ControlKind> kind;
    std::string text;
    int x, y, width, height;
    // Stays 0 unless the control is an icon whose title is an ordinal; the text is left empty in
    // that case.
    int iconResource;
    bool noPrefix;
};

struct ReadDialog {
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string caption;
    int width = 0, height = 0;
    int fontPointSize = 0;
    std::string fontName;
    std::vector<ReadControl> controls;
};

// The resource may name a standard class by ordinal or by name, so both are accepted. Names are
// compared without regard to case, as Windows does.
std::optional<ControlKind> KindOf(const std::string& windowClass, DWORD style)
{
    if (windowClass == "#128" || _stricmp(windowClass.c_str(), "Button") == 0) {
        // The low four bits hold one button type as a number, not separate flags, so they are
        // compared as a whole.
        const DWORD type = style & 0xF;
        if (type == BS_PUSHBUTTON)
            return ControlKind::PushButton;
        if (type == BS_DEFPUSHBUTTON)
            return ControlKind::DefPushButton;
        return std::nullopt;
    }
    if (windowClass == "#129" || _stricmp(windowClass.c_str(), "Edit") == 0)
        return ControlKind::Edit;
    if (windowClass == "#130" || _stricmp(windowClass.c_str(), "Static") == 0)
        return (style & SS_TYPEMASK) == SS_ICON ? ControlKind::Icon : ControlKind::Static;
    if (windowClass == "#131" || _stricmp(windowClass.c_str(), "ListBox") == 0)
        return ControlKind::ListBox;
    return std::nullopt;
}

// Walks the resource in its stored order, where a field that is not needed must still be read to
// reach the next one. Returns nothing when the resource is missing, is not in the extended layout
// or ends too early.
std::optional<ReadDialog> LoadDialog(int id)
{
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5)); // RT_DIALOG
    if (!found)
        return std::nullopt;
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    TemplateReader reader(data, SizeofResource(module, found));

    ReadDialog dialog;
    // The extended layout starts with version 1 and the signature FFFF. The two reads happen in
    // this order because || evaluates its left side first.
    if (reader.Read<WORD>() != 1 || reader.Read<WORD>() != 0xFFFF)
        return std::nullopt;
    reader.Read<DWORD>(); // help id
    dialog.exStyle = reader.Read<DWORD>();
    dialog.style = reader.Read<DWORD>();
    const WORD count = reader.Read<WORD>();
    // The dialog's own x and y, which are not compared.
    reader.Read<short>();
    reader.Read<short>();
    dialog.width = reader.Read<short>();
    dialog.height = reader.Read<short>();
    reader.ReadTextOrOrdinal(); // menu
    reader.ReadTextOrOrdinal(); // window class
    dialog.caption = reader.ReadTextOrOrdinal();
    // The font fields exist only when the style asks for a font. Reading them without that would
    // take the first controls for a font and shift everything after.
    if (dialog.style & (DS_SETFONT | DS_SHELLFONT)) {
        dialog.fontPointSize = reader.Read<WORD>();
        reader.Read<WORD>(); // weight
        reader.Read<BYTE>(); // italic
        reader.Read<BYTE>(); // character set
        dialog.fontName = reader.ReadTextOrOrdinal();
    }
    for (WORD i = 0; i < count; ++i) {
        // Each control record starts on a four-byte boundary, while the texts before it can end
        // between two.
        reader.AlignToDword();
        reader.Read<DWORD>(); // help id
        reader.Read<DWORD>(); // extended style
        const DWORD style = reader.Read<DWORD>();
        ReadControl control{};
        control.x = reader.Read<short>();
        control.y = reader.Read<short>();
        control.width = reader.Read<short>();
        control.height = reader.Read<short>();
        // The extended layout stores the id in four bytes, not two; a shorter read would put the
        // class and title out of step.
        control.id = static_cast<int>(reader.Read<DWORD>());
        const std::string windowClass = reader.ReadTextOrOrdinal();
        const std::string title = reader.ReadTextOrOrdinal();
        // The word gives the number of bytes that follow it, usually 0.
        reader.Skip(reader.Read<WORD>()); // creation data
        control.kind = KindOf(windowClass, style);
        // An icon's title such as "#128" names its image, so it becomes the number 128 and not a
        // text.
        if (control.kind == ControlKind::Icon && title.starts_with('#'))
            control.iconResource = std::stoi(title.substr(1));
        else
            control.text = title;
        // Limited to static controls because the same bit means something else in other classes;
        // in an edit control it is ES_AUTOHSCROLL.
        control.noPrefix = control.kind == ControlKind::Static && (style & SS_NOPREFIX) != 0;
        dialog.controls.push_back(control);
    }
    // Checked once here, since a read past the end gives zeros and the loop is bounded by the
    // count in any case.
    if (reader.Failed())
        return std::nullopt;
    return dialog;
}

// The parameter is a function that returns the table, so the table is fetched when the test runs
// and not when the tests are registered.
class ResourceScript : public testing::TestWithParam<const Platform::DialogTemplate* (*)()> {};

TEST_P(ResourceScript, DialogMatchesTheTemplateTable)
{
    const Platform::DialogTemplate& table = *GetParam()();
    const std::optional<ReadDialog> dialog = LoadDialog(table.id);
    // Must stop the test, because the lines below read through the optional.
    ASSERT_TRUE(dialog) << "no readable dialog resource " << table.id;

    EXPECT_EQ(dialog->caption, table.caption);
    EXPECT_EQ(dialog->width, table.width);
    EXPECT_EQ(dialog->height, table.height);
    EXPECT_EQ(dialog->fontName, table.fontName);
    EXPECT_EQ(dialog->fontPointSize, table.fontPointSize);
    EXPECT_EQ((dialog->style & WS_VISIBLE) != 0, table.visible);
    EXPECT_EQ((dialog->style & WS_MINIMIZEBOX) != 0, table.minimizeBox);
    EXPECT_EQ((dialog->exStyle & WS_EX_APPWINDOW) != 0, table.taskbarButton);
    const DWORD frame = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    // Compared with the whole mask, since WS_CAPTION is itself made of two bits and a test for
    // non-zero would accept either.
    EXPECT_EQ(dialog->style & frame, frame);
    EXPECT_EQ(dialog->style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0u) << "neither maximisable nor resizable";

    // Stops on a different number of controls, because the loop uses one index for both lists.
    ASSERT_EQ(dialog->controls.size(), table.controls.size());
    for (size_t i = 0; i < table.controls.size(); ++i) {
        const Platform::ControlTemplate& expected = table.controls[i];
        const ReadControl& read = dialog->controls[i];
        SCOPED_TRACE("control " + std::to_string(i) + " (" + std::to_string(expected.id) + ")");
        EXPECT_EQ(read.id, expected.id);
        EXPECT_EQ(read.kind, expected.kind);
        EXPECT_EQ(read.text, expected.text);
        EXPECT_EQ(read.x, expected.x);
        EXPECT_EQ(read.y, expected.y);
        EXPECT_EQ(read.width, expected.width);
        EXPECT_EQ(read.height, expected.height);
        EXPECT_EQ(read.iconResource, expected.iconResource);
        EXPECT_EQ(read.noPrefix, expected.noPrefix);
    }
}

// The plus sign turns each lambda into a plain function pointer, so that both have the same type.
INSTANTIATE_TEST_SUITE_P(Dialogs, ResourceScript,
                         testing::Values(
                             +[] { return &Resources::MainDialog(); }, +[] { return &Resources::AboutBox(); }));

TEST(ResourceScriptStrings, AboutItemText)
{
    wchar_t text[256] = {};
    // Returns the length without the closing zero, or 0 when the string is missing.
    const int length = LoadStringW(GetModuleHandleW(nullptr), Resources::kIdsAboutBox, text, 256);
    ASSERT_GT(length, 0);
    EXPECT_EQ(Platform::Narrow(std::wstring(text, static_cast<size_t>(length))),
              Resources::LoadString(Resources::kIdsAboutBox));
}

// One image each, 24-bit colour: the program icon 128 by 128, the folder picture 32 by 32.
TEST(ResourceScriptIcons, OneTwentyFourBitImageEach)
{
    struct Expected {
        int id;
        int size;
    };
    for (const Expected expected : {Expected{Resources::kIdMainIcon, 128}, Expected{Resources::kIdFolderIcon, 32}}) {
        SCOPED_TRACE("icon " + std::to_string(expected.id));
        HMODULE module = GetModuleHandleW(nullptr);
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(expected.id), MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
        ASSERT_NE(found, nullptr);
        const auto* group = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
        // A six-byte header and one entry of 14 bytes; the reads below stay within these 20 bytes.
        ASSERT_GE(SizeofResource(module, found), 6u + 14u);
        WORD count;
        // The count follows two words in the header, at byte 4.
        std::memcpy(&count, group + 4, sizeof count);
        ASSERT_EQ(count, 1);
        const BYTE* entry = group + 6; // width, height, colours, reserved, planes, bit count, size, id
        WORD bitCount;
        std::memcpy(&bitCount, entry + 6, sizeof bitCount);
        // The size is stored in one byte, so 256 does not fit and is written as 0.
        EXPECT_EQ(entry[0] == 0 ? 256 : entry[0], expected.size);
        EXPECT_EQ(entry[1] == 0 ? 256 : entry[1], expected.size);
        EXPECT_EQ(bitCount, 24);
        // The directory entry only describes the image; loading it shows that the system can use
        // it. A shared icon is not destroyed by the caller.
        EXPECT_NE(LoadImageW(module, MAKEINTRESOURCEW(expected.id), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED),
                  nullptr);
    }
}

} // namespace
