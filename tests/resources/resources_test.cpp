// What the system finds in the program's resources: the welcome dialog as the
// user sees it, the application icon in every size the shell asks for, the
// version that Explorer and Task Manager show, and a manifest that asks for
// nothing beyond the caller's rights.
//
// By default the checks read the .res file that the host build compiles from
// res/velmora.rc. Point VELMORA_RESOURCE_FILE at VelmoraDemo.exe to check the
// resources as linked into the program instead.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

#include "res/resource.h"
#include "resources/dialog_template.h"
#include "resources/resource_reader.h"
#include "resources/version_info.h"

namespace {

constexpr uint16_t MANIFEST_ID = 1;
// Dialog templates name the standard window classes by fixed numbers: 0x0080 is a button and
// 0x0082 a static text.
constexpr uint16_t BUTTON_ATOM = 0x0080;
constexpr uint16_t STATIC_ATOM = 0x0082;

std::string resourceFilePath() {
    const char* chosen = std::getenv("VELMORA_RESOURCE_FILE");
    // A variable that is set but empty counts as not set. The null test comes first because getenv
    // returns null for an unknown name.
    return chosen && *chosen ? chosen : VELMORA_COMPILED_RESOURCES;
}

const std::vector<Resource>& allResources() {
    // The file is read and parsed on the first call, and later calls share the result. If reading
    // throws, the static stays uninitialised and the next call tries again.
    static const std::vector<Resource> resources = readResources(readWholeFile(resourceFilePath()));
    return resources;
}

// The one resource of this type and name; fails the test when there is not
// exactly one.
Resource theResource(uint16_t type, uint16_t name) {
    std::vector<Resource> found = findResources(allResources(), type, name);
    if (found.size() != 1) {
        // ADD_FAILURE records the failure but does not leave the function, so an empty Resource
        // goes back. Its data is empty, and readU16 or readU32 on it throws.
        ADD_FAILURE() << "expected one resource of type " << type << " named " << name << " in "
                      << resourceFilePath() << ", found " << found.size();
        return Resource{};
    }
    return found.front();
}

DialogTemplate welcomeDialog() {
    return parseDialogEx(theResource(RES_TYPE_DIALOG, IDD_WELCOME).data);
}

// Style words read better in hexadecimal when a check fails.
std::string hex(uint32_t word) {
    // Two characters for 0x, eight digits and the closing 0 make 11.
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(word));
    return text;
}

std::string narrow(const std::u16string& text) {
    std::string out;
    // Meant for messages, not for comparisons: a unit outside ASCII becomes a question mark, and a
    // surrogate pair becomes two.
    for (char16_t unit : text) out += unit < 0x80 ? static_cast<char>(unit) : '?';
    return out;
}

TEST(WelcomeDialog, IsCentredTopmostCaptionedBoxWithOnlyACloseBox) {
    // The style is compared as a whole word, so an extra flag fails as much as a missing one. The
    // parts are 0x80000000, 0x00C00000, 0x00080000, 0x800, 0x80, 0x40 and 0x08.
    DialogTemplate dialog = welcomeDialog();
    // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS
    EXPECT_EQ(hex(dialog.style), "0x80C808C8");
    EXPECT_EQ(hex(dialog.exStyle), "0x00000008");  // WS_EX_TOPMOST
    EXPECT_EQ(dialog.helpId, 0u);
    EXPECT_EQ(dialog.caption, u"Velmora Demo");
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.y, 0);
    // Position and size are in dialog units, which scale with the dialog's font, not in pixels.
    EXPECT_EQ(dialog.cx, 309);
    EXPECT_EQ(dialog.cy, 176);
    EXPECT_FALSE(dialog.menu.present) << "the dialog has no menu";
    EXPECT_FALSE(dialog.windowClass.present) << "the dialog uses the standard dialog class";
}

TEST(WelcomeDialog, WritesInEightPointShellFont) {
    DialogTemplate dialog = welcomeDialog();
    // The parser leaves the font fields at 0 and the typeface empty when the style lacks
    // DS_SETFONT, so this test also fails if the font block is missing.
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.typeface, u"MS Shell Dlg");
    EXPECT_EQ(dialog.weight, 400);
    EXPECT_EQ(dialog.italic, 0);
    // Character set 1 is DEFAULT_CHARSET, and the weight 400 above is FW_NORMAL.
    EXPECT_EQ(dialog.charset, 1);
}

struct ExpectedControl {
    uint16_t classAtom;
    int32_t id;
    const char16_t* text;
    int16_t x, y, cx, cy;
    uint32_t style;
};

// WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON
constexpr uint32_t DEFAULT_BUTTON = 0x50010001;
// WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT
constexpr uint32_t LEFT_TEXT = 0x50020000;

// The rows follow the order of the controls in the template, which is also the tab order, and the
// test compares them by index. The five texts share the id -1, so an id cannot tell them apart. Id
// 1 is IDOK.
const ExpectedControl WELCOME_CONTROLS[] = {
    {BUTTON_ATOM, 1, u"OK", 125, 155, 50, 14, DEFAULT_BUTTON},
    {STATIC_ATOM, -1,
     u"Velmora will open some common applications and demostrate the switch order.", 19, 52, 274, 8,
     LEFT_TEXT},
    {STATIC_ATOM, -1, u"Press OK to get started.", 114, 139, 79, 8, LEFT_TEXT},
    {STATIC_ATOM, -1, u"Welcome to the Velmora Demo!", 91, 26, 124, 8, LEFT_TEXT},
    {STATIC_ATOM, -1, u"Use the tray icon to demostrate the current switch order or stop the demo.",
     36, 108, 242, 8, LEFT_TEXT},
    {STATIC_ATOM, -1, u"The demo uses a generated data set for the prediction algorithm to use.",
     39, 80, 232, 8, LEFT_TEXT},
};

TEST(WelcomeDialog, ShowsOkButtonAndFiveLinesOfTextInTabOrder) {
    DialogTemplate dialog = welcomeDialog();
    const size_t expectedCount = std::size(WELCOME_CONTROLS);
    // This has to stop the test: with fewer controls than rows, the loop below would index past
    // the end of dialog.controls.
    ASSERT_EQ(dialog.controls.size(), expectedCount);
    for (size_t i = 0; i < expectedCount; ++i) {
        const ExpectedControl& want = WELCOME_CONTROLS[i];
        const DialogControl& got = dialog.controls[i];
        SCOPED_TRACE("control " + std::to_string(i + 1) + ": " + narrow(want.text));
        // The class has to be given as a number. Text would leave the ordinal at 0 and make the
        // next check harder to understand.
        EXPECT_TRUE(got.windowClass.present && got.windowClass.text.empty());
        EXPECT_EQ(got.windowClass.ordinal, want.classAtom);
        EXPECT_EQ(got.id, want.id);
        EXPECT_TRUE(got.title.present);
        EXPECT_EQ(got.title.text, want.text);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
        EXPECT_EQ(hex(got.style), hex(want.style));
        EXPECT_EQ(hex(got.exStyle), "0x00000000");
        EXPECT_EQ(got.helpId, 0u);
        EXPECT_EQ(got.extraCount, 0);
    }
}

// The png flag selects which of the two image checks runs, since an icon resource can hold either
// format.
struct ExpectedIconImage {
    int side;
    uint16_t bitCount;
    bool png;
};

// The order is that of the entries in the icon group, because the test pairs row i with entry i.
const ExpectedIconImage APP_ICON_IMAGES[] = {
    {256, 32, true}, {256, 8, true}, {64, 32, false}, {48, 32, false}, {32, 32, false},
    {16, 32, false}, {48, 8, false}, {32, 8, false},  {16, 8, false},
};

uint32_t readBigEndianU32(const Bytes& data, size_t at) {
    // PNG stores its numbers with the high byte first, so readU32 would reverse them. The top byte
    // is widened before the shift because 0x80 << 24 does not fit in an int. at() throws
    // std::out_of_range past the end.
    return static_cast<uint32_t>(data.at(at)) << 24 | data.at(at + 1) << 16 | data.at(at + 2) << 8 |
           data.at(at + 3);
}

// A PNG image: the signature, then a header of the given side and a colour
// type that fits the bit count (RGBA for 32 bits, a palette for 8).
void expectPngImage(const Bytes& image, const ExpectedIconImage& want) {
    const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 33 bytes are the 8 of the signature and the 25 of the header chunk: length 4, type 4, fields
    // 13, checksum 4. The width is therefore at 8 + 4 + 4 = 16. A failed ASSERT leaves this
    // function, but the caller's loop goes on with the next image.
    ASSERT_GE(image.size(), 33u);
    ASSERT_EQ(Bytes(image.begin(), image.begin() + 8), signature) << "not stored as PNG";
    EXPECT_EQ(readBigEndianU32(image, 16), static_cast<uint32_t>(want.side));
    EXPECT_EQ(readBigEndianU32(image, 20), static_cast<uint32_t>(want.side));
    EXPECT_EQ(image.at(24), 8) << "bits per sample";
    EXPECT_EQ(image.at(25), want.bitCount == 32 ? 6 : 3) << "PNG colour type";
}

// A device-independent bitmap: its height counts the colour rows and the
// mask rows together.
void expectBitmapImage(const Bytes& image, const ExpectedIconImage& want) {
    EXPECT_EQ(readU32(image, 0), 40u) << "BITMAPINFOHEADER size";
    EXPECT_EQ(static_cast<int32_t>(readU32(image, 4)), want.side);
    // An image of 32 pixels gives 64 here: 32 colour rows and 32 mask rows.
    EXPECT_EQ(static_cast<int32_t>(readU32(image, 8)), 2 * want.side);
    EXPECT_EQ(readU16(image, 12), 1);
    EXPECT_EQ(readU16(image, 14), want.bitCount);
    EXPECT_EQ(readU32(image, 16), 0u) << "uncompressed";
}

TEST(AppIcon, OffersNineImagesFromLargePngDownToSixteenPixelsInTwoColourDepths) {
    Bytes group = theResource(RES_TYPE_GROUP_ICON, IDI_APP_ICON).data;
    ASSERT_EQ(readU16(group, 0), 0);
    ASSERT_EQ(readU16(group, 2), 1) << "an icon group, not a cursor group";
    const size_t expectedCount = std::size(APP_ICON_IMAGES);
    // The loop reads one entry for each expected row, so a group of another length ends the test
    // here.
    ASSERT_EQ(readU16(group, 4), expectedCount);
    std::set<uint16_t> imageIds;
    for (size_t i = 0; i < expectedCount; ++i) {
        const ExpectedIconImage& want = APP_ICON_IMAGES[i];
        SCOPED_TRACE("image " + std::to_string(i + 1) + ": " + std::to_string(want.side) + " px, " +
                     std::to_string(want.bitCount) + " bit");
        // A 6-byte header comes before entries of 14 bytes each, so the third entry starts at 6 +
        // 28 = 34.
        size_t entry = 6 + 14 * i;
        // The side is stored in one byte, where 0 stands for 256. The remainder gives just that:
        // 256 % 256 is 0, while 48 stays 48.
        EXPECT_EQ(group.at(entry), want.side % 256);
        EXPECT_EQ(group.at(entry + 1), want.side % 256);
        EXPECT_EQ(readU16(group, entry + 4), 1) << "planes";
        EXPECT_EQ(readU16(group, entry + 6), want.bitCount);
        // The group holds descriptions alone; this number names the separate icon resource that
        // has the pixels.
        uint16_t imageId = readU16(group, entry + 12);
        // insert reports false for a number already in the set. Without this check two entries
        // could share one image.
        EXPECT_TRUE(imageIds.insert(imageId).second) << "image " << imageId << " used twice";
        Bytes image = theResource(RES_TYPE_ICON, imageId).data;
        EXPECT_EQ(image.size(), readU32(group, entry + 8)) << "size in the group entry";
        if (want.png) {
            expectPngImage(image, want);
        } else {
            expectBitmapImage(image, want);
        }
    }
    // The entries named distinct images, so an equal total means that no icon resource is left
    // over.
    EXPECT_EQ(findResourcesOfType(allResources(), RES_TYPE_ICON).size(), expectedCount)
        << "icon images that no group uses";
}

// Names of the elements of an XML text, in order, without declarations.
std::vector<std::string> elementNames(const std::string& xml) {
    std::vector<std::string> names;
    for (size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
        size_t start = at + 1;
        // Declarations, comments and closing tags also begin with an angle bracket; skipping them
        // counts each element once, at its opening tag.
        if (start >= xml.size() || xml[start] == '?' || xml[start] == '!' || xml[start] == '/') {
            continue;
        }
        // The name ends at white space, a slash or the closing bracket. If none follows, end is
        // npos and substr takes the rest of the text.
        size_t end = xml.find_first_of(" \t\r\n/>", start);
        names.push_back(xml.substr(start, end - start));
    }
    return names;
}

TEST(Manifest, AsksToRunWithTheCallersRightsWithoutUiAccessAndNothingElse) {
    std::vector<Resource> manifests = findResourcesOfType(allResources(), RES_TYPE_MANIFEST);
    // front() below needs at least one element, so the test must stop here when the list is empty.
    ASSERT_EQ(manifests.size(), 1u) << "the program carries one manifest";
    EXPECT_EQ(manifests.front().name, MANIFEST_ID);
    std::string xml(manifests.front().data.begin(), manifests.front().data.end());
    const std::vector<std::string> expected = {"assembly", "trustInfo", "security",
                                               "requestedPrivileges", "requestedExecutionLevel"};
    EXPECT_EQ(elementNames(xml), expected);
    // The element is compared as literal text, so its spacing, quotes and attribute order have to
    // match as well.
    EXPECT_NE(xml.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
              std::string::npos)
        << xml;
}

// ---- The version ------------------------------------------------------------------

constexpr uint16_t VERSION_ID = 1;
// The high word 4 stands for Windows NT and the low word 4 for the 32-bit Windows interface.
constexpr uint32_t VOS_NT_WINDOWS32 = 0x00040004;
constexpr uint32_t VFT_APP = 1;
// US English (0x0409) in Unicode (code page 1200), as the texts' table names it.
constexpr uint32_t US_ENGLISH_UNICODE = 0x04B00409;
// The same pair as above in the other order: the table's key puts the language 0409 first and then
// the code page 04B0, which is 1200, whereas the number has the code page in its high word.
const std::u16string US_ENGLISH_UNICODE_TABLE = u"040904B0";

VersionInfo versionInfo() {
    return parseVersionInfo(theResource(RES_TYPE_VERSION, VERSION_ID).data);
}

std::u16string wide(const std::string& text) {
    // Each char becomes one UTF-16 unit without decoding, which is right for ASCII such as a
    // version number.
    return std::u16string(text.begin(), text.end());
}

// The project's version as the build gives it ("1.0.0"), in its four numbers.
std::vector<uint16_t> projectVersionNumbers() {
    std::vector<uint16_t> numbers;
    const std::string text = VELMORA_PROJECT_VERSION;
    // For "1.0.0" the parts start at 0, 2 and 4. The last one finds no dot, so dot becomes 5 and
    // at becomes 6, which ends the loop. An empty part makes stoi throw.
    for (size_t at = 0; at <= text.size();) {
        size_t dot = text.find('.', at);
        if (dot == std::string::npos) dot = text.size();
        numbers.push_back(static_cast<uint16_t>(std::stoi(text.substr(at, dot - at))));
        at = dot + 1;
    }
    // The resource holds four numbers, so 1.0.0 is padded to 1, 0, 0, 0; numbers after the fourth
    // would be dropped.
    numbers.resize(4, 0);
    return numbers;
}

TEST(VersionResource, CarriesTheProjectVersionAsNumbersAndAsText) {
    const VersionInfo info = versionInfo();
    ASSERT_EQ(info.signature, VERSION_INFO_SIGNATURE);
    const std::vector<uint16_t> expected = projectVersionNumbers();
    EXPECT_EQ(std::vector<uint16_t>(std::begin(info.fileVersion), std::end(info.fileVersion)),
              expected);
    EXPECT_EQ(std::vector<uint16_t>(std::begin(info.productVersion), std::end(info.productVersion)),
              expected);
    // at() throws for a missing table or text, which fails the test instead of comparing with an
    // empty string.
    const auto& texts = info.texts.at(US_ENGLISH_UNICODE_TABLE);
    EXPECT_EQ(texts.at(u"FileVersion"), wide(VELMORA_PROJECT_VERSION));
    EXPECT_EQ(texts.at(u"ProductVersion"), wide(VELMORA_PROJECT_VERSION));
}

TEST(VersionResource, NamesTheProductTheFileAndItsMakerInUsEnglish) {
    const VersionInfo info = versionInfo();
    ASSERT_EQ(info.texts.size(), 1u) << "one table of texts";
    const auto& texts = info.texts.at(US_ENGLISH_UNICODE_TABLE);
    EXPECT_EQ(texts.at(u"ProductName"), u"Velmora Demo");
    EXPECT_EQ(texts.at(u"OriginalFilename"), u"VelmoraDemo.exe");
    EXPECT_EQ(texts.at(u"CompanyName"), u"Velmora");
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the description free.
    EXPECT_EQ(texts.at(u"FileDescription").rfind(u"Velmora Demo: ", 0), 0u)
        << narrow(texts.at(u"FileDescription"));
    EXPECT_EQ(texts.at(u"LegalCopyright"), u"Copyright \u00A9 2026 Velmora");
    EXPECT_EQ(info.translations, std::vector<uint32_t>{US_ENGLISH_UNICODE})
        << "the language that the table of texts is named for";
}

TEST(VersionResource, DescribesAReleasedWindowsApplication) {
    const VersionInfo info = versionInfo();
    EXPECT_EQ(hex(info.fileType), hex(VFT_APP));
    EXPECT_EQ(hex(info.fileOs), hex(VOS_NT_WINDOWS32));
    EXPECT_EQ(hex(info.fileFlags), "0x00000000") << "no debug, pre-release or private build";
    // The mask says which flag bits are valid. 0x3F covers the six defined ones, so the zero above
    // is a statement about each of them.
    EXPECT_EQ(hex(info.fileFlagsMask), "0x0000003F");
}

TEST(VersionInfoReader, RefusesABlockLongerThanTheResource) {
    Bytes data = theResource(RES_TYPE_VERSION, VERSION_ID).data;
    ASSERT_GT(data.size(), 100u);
    // The cut is at the end, so the length at the start of the block still claims the 8 bytes that
    // are gone. The size check above keeps the subtraction from wrapping.
    data.resize(data.size() - 8);
    EXPECT_THROW(parseVersionInfo(data), std::runtime_error);
}

TEST(Resources, HoldOnlyTheDialogTheIconTheVersionAndTheManifest) {
    const std::set<uint16_t> known = {RES_TYPE_DIALOG, RES_TYPE_GROUP_ICON, RES_TYPE_ICON,
                                      RES_TYPE_VERSION, RES_TYPE_MANIFEST};
    for (const Resource& resource : allResources()) {
        // A type given as text has the number 0, so the message prints both forms.
        EXPECT_TRUE(resource.typeText.empty() && known.count(resource.type))
            << "unexpected resource of type " << resource.type << " (" << narrow(resource.typeText)
            << ") named " << resource.name;
    }
    // Icon images and the manifest are counted in their own tests above.
    EXPECT_EQ(findResourcesOfType(allResources(), RES_TYPE_DIALOG).size(), 1u);
    EXPECT_EQ(findResourcesOfType(allResources(), RES_TYPE_GROUP_ICON).size(), 1u);
    EXPECT_EQ(findResourcesOfType(allResources(), RES_TYPE_VERSION).size(), 1u);
}

// The checks above must fail loudly on a damaged file, never pass on it. The
// .res file is cut in the middle of the icon images.
TEST(ResourceReader, RefusesATruncatedFile) {
    // This reads the compiled .res file even when VELMORA_RESOURCE_FILE names another, so the cut
    // falls in the .res format.
    Bytes file = readWholeFile(VELMORA_COMPILED_RESOURCES);
    ASSERT_GT(file.size(), 64u);
    file.resize(file.size() / 2);
    EXPECT_THROW(readResources(file), std::runtime_error);
}

// Type and name end at offset 16, so the header needs 16 + 16 = 32 bytes and a size of 0 is
// refused. Without that check the next offset would be alignTo4(0 + 0 + 0) = 0, and the loop would
// read the same entry forever.
TEST(ResourceReader, RefusesAnEntryWhoseHeaderIsTooShortInsteadOfStalling) {
    // Data size 0, header size 0, then type 0xFFFF 5 and name 0xFFFF 101.
    const Bytes file = {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 5, 0, 0xFF, 0xFF, 101, 0,
                        0, 0, 0, 0, 0, 0, 0, 0, 0,    0,    0, 0, 0,    0,    0,   0};
    EXPECT_THROW(readResFile(file), std::runtime_error);
}

}  // namespace
