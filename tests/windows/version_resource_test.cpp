// What Explorer and hosts read from Tessarel.dll without loading it as a
// plug-in: the version resource, the pictures as "PNG" resources, and the
// exported entry point.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/windows/windows_paths.h"

namespace {

using tessarel::testing::pluginPathW;

// Each test gets its own copy of the DLL's version block, read by SetUp(). VerQueryValueW hands
// back pointers into that block, so it must stay alive and unresized for as long as a queried
// value is in use.
class VersionResource : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GetFileVersionInfoSizeW insists on an address for a handle that it merely sets to zero.
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(pluginPathW().c_str(), &ignored);
        ASSERT_GT(size, 0u) << "no version resource, error " << GetLastError();
        block.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(pluginPathW().c_str(), 0, size, block.data()));
    }

    // Looks up one string of the version resource. The eight hex digits in the key select the
    // string table by language and code page, so a resource built for another pair reads as
    // missing.
    std::wstring text(const wchar_t* name)
    {
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        void* value = nullptr;
        UINT length = 0;
        // An absent name becomes a readable marker, so the comparison fails with a clear text and
        // no null pointer reaches the wstring constructor.
        if (!VerQueryValueW(block.data(), key.c_str(), &value, &length) || value == nullptr)
            return L"<missing>";
        return static_cast<const wchar_t*>(value);
    }

    std::vector<unsigned char> block;
};

// The root block "\" holds the fixed binary version. Each half packs two 16-bit numbers, the
// higher one first: 0x00040000 is 4 and 0, and a zero LS half adds 0 and 0, giving 4.0.0.0.
TEST_F(VersionResource, FileAndProductVersionAre4000)
{
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(info->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(info->dwFileVersionMS, 0x00040000u);
    EXPECT_EQ(info->dwFileVersionLS, 0u);
    EXPECT_EQ(info->dwProductVersionMS, 0x00040000u);
    EXPECT_EQ(info->dwProductVersionLS, 0u);
    EXPECT_EQ(info->dwFileType, static_cast<DWORD>(VFT_DLL));
}

TEST_F(VersionResource, TextsNameTheProductAndWhatItIs)
{
    EXPECT_EQ(text(L"FileDescription"), L"Tessarel - trance gate VST plug-in");
    EXPECT_EQ(text(L"ProductName"), L"Tessarel");
    EXPECT_EQ(text(L"CompanyName"), L"Velmora Audio");
    EXPECT_EQ(text(L"FileVersion"), L"4.0.0.0");
    EXPECT_EQ(text(L"ProductVersion"), L"4.0.0.0");
    EXPECT_EQ(text(L"OriginalFilename"), L"Tessarel.dll");
}

struct Picture {
    int id;
    uint32_t width;
    uint32_t height;
};

// Numbers and sizes of the editor's pictures.
const Picture pictures[] = {
    {128, 720, 90}, {129, 36, 36},  {130, 36, 36},   {131, 36, 36},  {132, 36, 36},   {133, 3960, 72},
    {134, 936, 72}, {135, 18, 72},  {136, 18, 36},   {137, 288, 36}, {138, 36, 36},   {139, 18, 72},
    {140, 3960, 72}, {141, 36, 162}, {142, 54, 5346}, {143, 720, 72}, {145, 192, 192},
};

// PNG stores its integers with the high byte first. The bytes 00 00 02 D0 give 0x2D0, which is
// 720. Widening to uint32_t before shifting keeps a top byte of 0x80 or more out of the sign bit
// of an int.
uint32_t bigEndian(const unsigned char* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

TEST(PngResources, EveryPictureIsAPngResourceOfItsNumberAndSize)
{
    // Mapping the DLL as a data file gives access to its resources without running its entry code
    // or loading its imports.
    HMODULE module = LoadLibraryExW(pluginPathW().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << "error " << GetLastError();
    for (const Picture& picture : pictures) {
        SCOPED_TRACE(picture.id);
        HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(picture.id), L"PNG");
        ASSERT_NE(info, nullptr);
        const DWORD size = SizeofResource(module, info);
        // The pointer leads into the mapped module, so it needs no release of its own and ends
        // with FreeLibrary.
        const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, info)));
        ASSERT_NE(data, nullptr);
        // The 8 signature bytes and the 25 of the IHDR chunk (length 4, type 4, data 13, checksum
        // 4) make 33, so every offset read below lies inside the resource.
        ASSERT_GT(size, 33u);
        EXPECT_EQ(std::memcmp(data, "\x89PNG\r\n\x1a\n", 8), 0);
        // The chunk type follows the 8 signature bytes and a 4-byte length; the width then starts
        // at 16 and the height at 20.
        EXPECT_EQ(std::memcmp(data + 12, "IHDR", 4), 0);
        EXPECT_EQ(bigEndian(data + 16), picture.width);
        EXPECT_EQ(bigEndian(data + 20), picture.height);
    }
    // 144 is not one of them.
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(144), L"PNG"), nullptr);
    FreeLibrary(module);
}

TEST(Exports, MainAndVstPluginMainAreOneFunction)
{
    // A real load is needed here, because GetProcAddress does not work on a module mapped as a
    // data file.
    HMODULE module = LoadLibraryW(pluginPathW().c_str());
    ASSERT_NE(module, nullptr) << "error " << GetLastError();
    FARPROC entry = GetProcAddress(module, "VSTPluginMain");
    EXPECT_NE(entry, nullptr);
    EXPECT_EQ(GetProcAddress(module, "main"), entry);
    FreeLibrary(module);
}

} // namespace
