// The resources of both executables, read through the Windows API: exactly the version block and
// the icon group with its three images; the version block's values, translation and layout; the
// icon images as the committed icon holds them, the same in both files.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct ProgramCase {
    const char* name;
    const wchar_t* exe;
    const wchar_t* productName;
};

const ProgramCase kPrograms[] = {
    {"pairquest", PAIRQUEST_EXE, L"Kvarel2"},
    {"triquest", TRIQUEST_EXE, L"Kvarel3"},
};

// A resource: type, id and language.
using ResourceId = std::tuple<int, int, int>;

BOOL CALLBACK addLanguage(HMODULE, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR found) {
    // Every resource here has a numeric type and id; a named one shows up as -1.
    auto number = [](LPCWSTR v) {
        return IS_INTRESOURCE(v) ? static_cast<int>(reinterpret_cast<ULONG_PTR>(v)) : -1;
    };
    reinterpret_cast<std::set<ResourceId>*>(found)->emplace(number(type), number(name), language);
    return TRUE;
}
BOOL CALLBACK addNames(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR found) {
    EnumResourceLanguagesW(module, type, name, addLanguage, found);
    return TRUE;
}
BOOL CALLBACK addTypes(HMODULE module, LPWSTR type, LONG_PTR found) {
    EnumResourceNamesW(module, type, addNames, found);
    return TRUE;
}

class Executable {
  public:
    explicit Executable(const wchar_t* path)
        : module_(LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~Executable() {
        if (module_) FreeLibrary(module_);
    }
    Executable(const Executable&) = delete;
    Executable& operator=(const Executable&) = delete;

    bool loaded() const { return module_ != nullptr; }

    std::set<ResourceId> resources() const {
        std::set<ResourceId> found;
        EnumResourceTypesW(module_, addTypes, reinterpret_cast<LONG_PTR>(&found));
        return found;
    }

    Bytes resource(int type, int id) const {
        HRSRC info = FindResourceW(module_, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
        if (!info) return {};
        HGLOBAL data = LoadResource(module_, info);
        const auto* bytes = static_cast<const std::uint8_t*>(LockResource(data));
        return Bytes(bytes, bytes + SizeofResource(module_, info));
    }

  private:
    HMODULE module_;
};

class VersionInfo {
  public:
    explicit VersionInfo(const wchar_t* path) {
        DWORD ignored = 0;
        data_.resize(GetFileVersionInfoSizeW(path, &ignored));
        if (data_.empty() ||
            !GetFileVersionInfoW(path, 0, static_cast<DWORD>(data_.size()), data_.data()))
            data_.clear();
    }
    bool loaded() const { return !data_.empty(); }

    // The value at a query path, or nothing when the query finds nothing.
    std::optional<std::wstring> string(const std::wstring& path) const {
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(data_.data(), path.c_str(), &value, &length) || !value)
            return std::nullopt;
        return std::wstring(static_cast<const wchar_t*>(value));
    }
    template <class T>
    const T* block(const wchar_t* path, UINT* length) const {
        void* value = nullptr;
        if (!VerQueryValueW(data_.data(), path, &value, length)) return nullptr;
        return static_cast<const T*>(value);
    }

  private:
    std::vector<std::uint8_t> data_;
};

// One node of the version block's tree: its key and its children, in stored order.
struct VersionNode {
    std::wstring key;
    std::vector<VersionNode> children;
};

std::size_t align4(std::size_t at) { return (at + 3) & ~std::size_t{3}; }

VersionNode parseVersionNode(const Bytes& bytes, std::size_t at, std::size_t end) {
    auto word = [&](std::size_t i) {
        return static_cast<std::size_t>(bytes[i] | bytes[i + 1] << 8);
    };
    VersionNode node;
    const std::size_t length = word(at);
    const std::size_t valueLength = word(at + 2);
    const bool text = word(at + 4) == 1;
    const std::size_t nodeEnd = std::min(at + length, end);
    std::size_t i = at + 6;
    for (; i + 1 < nodeEnd && word(i); i += 2) node.key += static_cast<wchar_t>(word(i));
    i = align4(i + 2);
    i = align4(i + (text ? valueLength * 2 : valueLength));
    while (i + 6 <= nodeEnd && word(i) != 0) {
        node.children.push_back(parseVersionNode(bytes, i, nodeEnd));
        i = align4(i + word(i));
    }
    return node;
}

std::vector<std::wstring> keys(const VersionNode& node) {
    std::vector<std::wstring> k;
    for (const VersionNode& c : node.children) k.push_back(c.key);
    return k;
}

class EachProgram : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(EachProgram, CarriesExactlyTheVersionBlockAndTheIcon) {
    Executable exe(GetParam().exe);
    ASSERT_TRUE(exe.loaded());
    const int neutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
    EXPECT_EQ(exe.resources(), (std::set<ResourceId>{
                                   {3, 30001, neutral},
                                   {3, 30002, neutral},
                                   {3, 30003, neutral},
                                   {14, 1, neutral},
                                   {16, 1, 1033},
                               }));
}

TEST_P(EachProgram, VersionBlockHasItsFixedPartAndOneTranslation) {
    const VersionInfo info(GetParam().exe);
    ASSERT_TRUE(info.loaded());
    UINT length = 0;
    const auto* fixed = info.block<VS_FIXEDFILEINFO>(L"\\", &length);
    ASSERT_TRUE(fixed);
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0u);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed->dwFileSubtype, 0u);
    EXPECT_EQ(fixed->dwFileDateMS, 0u);
    EXPECT_EQ(fixed->dwFileDateLS, 0u);

    const auto* translation = info.block<WORD>(L"\\VarFileInfo\\Translation", &length);
    ASSERT_TRUE(translation);
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1200);
}

TEST_P(EachProgram, StringTableGivesItsValuesAndNothingElse) {
    const VersionInfo info(GetParam().exe);
    ASSERT_TRUE(info.loaded());
    const std::wstring table = L"\\StringFileInfo\\040904B0\\";
    const std::wstring name(GetParam().name, GetParam().name + strlen(GetParam().name));
    EXPECT_EQ(info.string(table + L"ProductName"), GetParam().productName);
    EXPECT_EQ(info.string(table + L"FileVersion"), L"1.00");
    EXPECT_EQ(info.string(table + L"ProductVersion"), L"1.00");
    EXPECT_EQ(info.string(table + L"InternalName"), name);
    EXPECT_EQ(info.string(table + L"OriginalFilename"), name + L".exe");
    const auto company = info.string(table + L"CompanyName");
    ASSERT_TRUE(company);
    EXPECT_FALSE(company->empty());

    for (const wchar_t* other : {L"Comments", L"FileDescription", L"LegalCopyright",
                                 L"LegalTrademarks", L"PrivateBuild", L"SpecialBuild"})
        EXPECT_FALSE(info.string(table + other)) << "key " << other;
    for (const wchar_t* otherTable : {L"040904E4", L"041904B0", L"000004B0", L"04090000"})
        EXPECT_FALSE(
            info.string(std::wstring(L"\\StringFileInfo\\") + otherTable + L"\\ProductName"))
            << "table " << otherTable;
}

TEST_P(EachProgram, VersionBlockStoresItsChildrenAndKeysInOrder) {
    const Bytes block = Executable(GetParam().exe).resource(16, 1);
    ASSERT_GT(block.size(), 6u);
    const VersionNode root = parseVersionNode(block, 0, block.size());
    EXPECT_EQ(root.key, L"VS_VERSION_INFO");
    ASSERT_EQ(keys(root), (std::vector<std::wstring>{L"VarFileInfo", L"StringFileInfo"}));
    EXPECT_EQ(keys(root.children[0]), std::vector<std::wstring>{L"Translation"});
    ASSERT_EQ(keys(root.children[1]), std::vector<std::wstring>{L"040904B0"});
    EXPECT_EQ(keys(root.children[1].children[0]),
              (std::vector<std::wstring>{L"CompanyName", L"ProductName", L"FileVersion",
                                         L"ProductVersion", L"InternalName", L"OriginalFilename"}));
}

INSTANTIATE_TEST_SUITE_P(Programs, EachProgram, ::testing::ValuesIn(kPrograms),
                         [](const auto& p) { return std::string(p.param.name); });

Bytes fileBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t u32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// The group entry of an icon image: width, height, colours, planes, bits, bytes, id.
struct GroupEntry {
    int width, height, colours, planes, bits;
    std::uint32_t bytes;
    int id;
    friend bool operator==(const GroupEntry&, const GroupEntry&) = default;
};

std::vector<GroupEntry> groupEntries(const Bytes& group) {
    std::vector<GroupEntry> entries;
    const std::size_t count = group.size() >= 6 ? (group[4] | group[5] << 8) : 0;
    for (std::size_t i = 0; i < count && 6 + 14 * (i + 1) <= group.size(); ++i) {
        const std::size_t at = 6 + 14 * i;
        entries.push_back({group[at], group[at + 1], group[at + 2],
                           group[at + 4] | group[at + 5] << 8, group[at + 6] | group[at + 7] << 8,
                           u32(group, at + 8), group[at + 12] | group[at + 13] << 8});
    }
    return entries;
}

TEST(Icon, GroupListsTheThreeImagesInOrder) {
    const Bytes group = Executable(kPrograms[0].exe).resource(14, 1);
    ASSERT_EQ(group.size(), 6u + 3 * 14);
    EXPECT_EQ(Bytes(group.begin(), group.begin() + 6), (Bytes{0, 0, 1, 0, 3, 0}));
    EXPECT_EQ(groupEntries(group), (std::vector<GroupEntry>{
                                       {32, 32, 2, 1, 1, 304, 30001},
                                       {32, 32, 16, 1, 4, 744, 30002},
                                       {16, 16, 16, 1, 4, 296, 30003},
                                   }));
}

TEST(Icon, IsByteForByteTheSameInBothExecutablesAndTheCommittedIcon) {
    const Executable pairquest(kPrograms[0].exe);
    const Executable triquest(kPrograms[1].exe);
    EXPECT_EQ(pairquest.resource(14, 1), triquest.resource(14, 1));
    const Bytes ico = fileBytes(ICON_FILE);
    ASSERT_GE(ico.size(), 6u + 3 * 16);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(30001 + i);
        const Bytes image = pairquest.resource(3, 30001 + i);
        EXPECT_EQ(image, triquest.resource(3, 30001 + i));
        const std::uint32_t size = u32(ico, 6 + 16 * i + 8);
        const std::uint32_t offset = u32(ico, 6 + 16 * i + 12);
        ASSERT_LE(offset + size, ico.size());
        EXPECT_EQ(image, Bytes(ico.begin() + offset, ico.begin() + offset + size));
    }
}

// The standard Windows 16-colour palette as 0xRRGGBB, which is how its blue, green, red, 0
// entries read as little-endian 32-bit words.
const std::uint32_t kStandardPalette[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

struct ImageCase {
    int id, size, bits;
};

class IconImage : public ::testing::TestWithParam<ImageCase> {
  protected:
    const Bytes dib = Executable(kPrograms[0].exe).resource(3, GetParam().id);
    int colours() const { return 1 << GetParam().bits; }
    std::size_t xorRow() const { return (GetParam().size * GetParam().bits + 31) / 32 * 4; }
    std::size_t andRow() const { return (GetParam().size + 31) / 32 * 4; }
    std::size_t xorStart() const { return 40 + 4 * colours(); }
    std::size_t andStart() const { return xorStart() + xorRow() * GetParam().size; }

    // Pixels from the top left, as the images store them bottom-up.
    int colour(int x, int y) const {
        const std::size_t row = xorStart() + xorRow() * (GetParam().size - 1 - y);
        if (GetParam().bits == 1) return dib[row + x / 8] >> (7 - x % 8) & 1;
        return x % 2 ? dib[row + x / 2] & 0x0F : dib[row + x / 2] >> 4;
    }
    bool masked(int x, int y) const {
        const std::size_t row = andStart() + andRow() * (GetParam().size - 1 - y);
        return dib[row + x / 8] >> (7 - x % 8) & 1;
    }
};

TEST_P(IconImage, IsAnUncompressedBitmapWithItsMask) {
    const ImageCase& k = GetParam();
    ASSERT_EQ(dib.size(), andStart() + andRow() * k.size);
    EXPECT_EQ(u32(dib, 0), 40u);  // BITMAPINFOHEADER
    EXPECT_EQ(u32(dib, 4), static_cast<std::uint32_t>(k.size));
    EXPECT_EQ(u32(dib, 8), static_cast<std::uint32_t>(2 * k.size));  // colour bits and mask
    EXPECT_EQ(dib[12] | dib[13] << 8, 1);                            // planes
    EXPECT_EQ(dib[14] | dib[15] << 8, k.bits);
    EXPECT_EQ(u32(dib, 16), static_cast<std::uint32_t>(BI_RGB));
    if (k.bits == 4) {
        for (int i = 0; i < 16; ++i) EXPECT_EQ(u32(dib, 40 + 4 * i), kStandardPalette[i]) << i;
    } else {
        EXPECT_EQ(u32(dib, 40), 0x000000u);
        EXPECT_EQ(u32(dib, 44), 0xFFFFFFu);
    }
    // Windows takes it as an icon of its size.
    HICON icon =
        CreateIconFromResourceEx(const_cast<BYTE*>(dib.data()), static_cast<DWORD>(dib.size()),
                                 TRUE, 0x00030000, k.size, k.size, LR_DEFAULTCOLOR);
    EXPECT_NE(icon, nullptr);
    if (icon) DestroyIcon(icon);
}

TEST_P(IconImage, DrawsTheWindowAndLeavesItsSurroundings) {
    const ImageCase& k = GetParam();
    ASSERT_EQ(dib.size(), andStart() + andRow() * k.size);
    // Around the drawing the 16-colour images are transparent (mask 1, colour 0) and the
    // 2-colour one inverts (mask 1, colour 1).
    for (const auto& [x, y] : {std::pair{0, 0}, {k.size - 1, 0}, {0, k.size - 1}}) {
        EXPECT_TRUE(masked(x, y)) << x << "," << y;
        EXPECT_EQ(colour(x, y), k.bits == 1 ? 1 : 0) << x << "," << y;
    }
    // The window's middle is opaque white.
    EXPECT_FALSE(masked(k.size / 2, k.size * 2 / 3));
    EXPECT_EQ(colour(k.size / 2, k.size * 2 / 3), k.bits == 1 ? 1 : 15);
    // The 16-colour drawing uses black, silver, grey, aqua and white, and nothing else.
    if (k.bits == 4) {
        std::set<int> used;
        for (int y = 0; y < k.size; ++y)
            for (int x = 0; x < k.size; ++x)
                if (!masked(x, y)) used.insert(colour(x, y));
        EXPECT_EQ(used, (std::set<int>{0, 7, 8, 14, 15}));
    }
}

INSTANTIATE_TEST_SUITE_P(Images, IconImage,
                         ::testing::Values(ImageCase{30001, 32, 1}, ImageCase{30002, 32, 4},
                                           ImageCase{30003, 16, 4}),
                         [](const auto& p) { return std::to_string(p.param.id); });

}  // namespace
