/*
 * Tests the path functions: taking paths apart, joining them, judging names, and creating or
 * changing folders. Many cases are tables, and where a function has both a character buffer form
 * and a string form, both get the same input and must agree. Buffer forms work in place within
 * kMaxPath characters including the terminator, and report overflow by their return value. The
 * last two tests use real folders and change the current folder of the process, so they put it
 * back before their temporary folder goes away.
 */
#include "core/files/Path.h"
#include "core/text/Utf.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vx::core;
namespace fs = std::filesystem;

// Makes failure messages and expected values plain UTF-8 text.
std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }

// A path buffer of exactly kMaxPath characters on the heap, so that the
// sanitizer sees any write past its end.
std::unique_ptr<char16_t[]> PathBuffer(std::u16string_view text)
{
    auto buffer = std::make_unique<char16_t[]>(kMaxPath);
    std::copy(text.begin(), text.end(), buffer.get());
    // The text may have at most kMaxPath - 1 characters, otherwise this write would itself fall
    // outside the buffer.
    buffer[text.size()] = u'\0';
    return buffer;
}

TEST(PathFunctions, RemoveLastPathComponentTable)
{
    struct Case {
        std::u16string in;
        bool result;
        std::u16string out;
    };
    // The path is cut at its last separator, which goes too, so /abc becomes empty and not a lone
    // slash. Paths shorter than two characters and paths that end with a separator stay as they
    // are and give false.
    const std::vector<Case> cases = {
        {u"properties/particles/*.xml", true, u"properties/particles"},
        {u"properties\\particles\\*.xml", true, u"properties\\particles"},
        {u"a/b/", false, u"a/b/"}, // ends with a separator: unchanged
        {u"name.xml", true, u""},  // a bare name becomes empty
        {u"ab", true, u""},
        {u"/abc", true, u""},
        {u"a", false, u"a"}, // one character
        {u"/", false, u"/"},
        {u"", false, u""},
    };
    for (const Case& c : cases) {
        // The function edits its argument, so each form gets its own copy of the input.
        std::u16string path = c.in;
        EXPECT_EQ(RemoveLastPathComponent(path), c.result) << U8(c.in);
        EXPECT_EQ(U8(path), U8(c.out)) << U8(c.in);
        // The buffer form agrees with the string form.
        auto buffer = PathBuffer(c.in);
        EXPECT_EQ(RemoveLastPathComponent(buffer.get()), c.result) << U8(c.in);
        EXPECT_EQ(U8(buffer.get()), U8(c.out)) << U8(c.in);
    }
    // The cast selects the buffer form, which must accept null and give false.
    EXPECT_FALSE(RemoveLastPathComponent(static_cast<char16_t*>(nullptr)));
}

TEST(PathFunctions, AppendJoinAndCombine)
{
    struct Case {
        std::u16string folder, more, joined;
    };
    // One separator ends up between the parts. A separator already at the end of the folder is
    // kept as written, even a backslash, and an empty side adds none.
    const std::vector<Case> cases = {
        {u"a", u"b", u"a/b"},
        {u"a/", u"b", u"a/b"}, // no second separator
        {u"a\\", u"b", u"a\\b"},
        {u"a", u"/b", u"a/b"}, // leading separators of the relative part are skipped
        {u"a", u"b/c.xml", u"a/b/c.xml"},
        {u"", u"b", u"b"},
        {u"a", u"", u"a"},
        {u"/", u"etc", u"/etc"},
    };
    for (const Case& c : cases) {
        auto buffer = PathBuffer(c.folder);
        // AppendPath extends the buffer in place, while JoinPath returns a new string; the result
        // must be the same.
        EXPECT_TRUE(AppendPath(buffer.get(), c.more.c_str())) << U8(c.folder) << " + " << U8(c.more);
        EXPECT_EQ(U8(buffer.get()), U8(c.joined));
        EXPECT_EQ(U8(JoinPath(c.folder, c.more)), U8(c.joined));
    }

    char16_t out[kMaxPath];
    ASSERT_NE(CombinePath(out, u"folder", u"file.txt"), nullptr);
    EXPECT_EQ(U8(out), "folder/file.txt");
    ASSERT_NE(CombinePath(out, u"folder", u"/abs/file.txt"), nullptr); // an absolute file stands alone
    EXPECT_EQ(U8(out), "/abs/file.txt");
    // A null folder or a null file leaves just the other part, and the call still succeeds.
    ASSERT_NE(CombinePath(out, nullptr, u"file.txt"), nullptr);
    EXPECT_EQ(U8(out), "file.txt");
    ASSERT_NE(CombinePath(out, u"folder", nullptr), nullptr);
    EXPECT_EQ(U8(out), "folder");
}

TEST(PathFunctions, LongPathsFailWithoutOverflow)
{
    const std::u16string longest(kMaxPath - 1, u'x'); // 259 characters: the most that fits
    auto full = PathBuffer(longest);
    // The buffer already holds 259 characters and a terminator, so there is no room even for the
    // separator.
    EXPECT_FALSE(AppendPath(full.get(), u"y"));
    EXPECT_EQ(Utf16Length(full.get()), kMaxPath - 1); // unchanged

    // Exactly filling the buffer works; one character more does not.
    const std::u16string folder(kMaxPath - 3, u'f');
    auto fits = PathBuffer(folder);
    EXPECT_TRUE(AppendPath(fits.get(), u"y")); // folder + "/" + "y" = 259
    auto tooLong = PathBuffer(folder);
    // 257 + 1 + 2 = 260 characters would leave no place for the terminator. The folder must remain
    // whole, with no separator left behind from the failed attempt.
    EXPECT_FALSE(AppendPath(tooLong.get(), u"yz"));
    EXPECT_EQ(U8(tooLong.get()), U8(folder));

    // A path with no terminator inside the buffer is refused, not read past.
    auto unterminated = std::make_unique<char16_t[]>(kMaxPath);
    // All 260 places are filled, so a search for the terminator must stop at the end of the
    // buffer.
    std::fill(unterminated.get(), unterminated.get() + kMaxPath, u'z');
    EXPECT_FALSE(AppendPath(unterminated.get(), u"y"));

    // JoinPath has no separate error value: an empty string means that the result did not fit.
    EXPECT_TRUE(JoinPath(folder, u"yz").empty());
    // Here the folder alone, with 400 characters, is already over the limit.
    EXPECT_TRUE(JoinPath(std::u16string(400, u'a'), u"b").empty());
    EXPECT_EQ(JoinPath(folder, u"y").size(), kMaxPath - 1);

    auto out = std::make_unique<char16_t[]>(kMaxPath);
    // CombinePath reports the same overflow with a null pointer, whether the folder or the file is
    // the long part.
    EXPECT_EQ(CombinePath(out.get(), folder.c_str(), u"yz"), nullptr);
    EXPECT_EQ(CombinePath(out.get(), u"a", std::u16string(300, u'b').c_str()), nullptr);
}

TEST(PathFunctions, ExtensionFileNameAndRelative)
{
    struct Case {
        std::u16string path, extension, fileName;
    };
    // The extension starts at the last dot of the last component, so c.tar.gz gives .gz. A
    // separator at the very end does not start a new component, which is why dir/sub/ has the file
    // name sub/ and not an empty one.
    const std::vector<Case> cases = {
        {u"dir/file.xml", u".xml", u"file.xml"},
        {u"dir.d/file", u"", u"file"}, // a dot in a folder is no extension
        {u"a\\b\\c.tar.gz", u".gz", u"c.tar.gz"},
        {u"file", u"", u"file"},
        {u"dir/sub/", u"", u"sub/"},
        {u"", u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(U8(FindExtension(c.path.c_str())), U8(c.extension)) << U8(c.path);
        EXPECT_EQ(U8(FindFileName(c.path.c_str())), U8(c.fileName)) << U8(c.path);
    }
    // A leading separator of either kind makes a path absolute. An empty path counts as relative,
    // a null one does not.
    EXPECT_TRUE(IsRelativePath(u"clips/a.xml"));
    EXPECT_TRUE(IsRelativePath(u""));
    EXPECT_FALSE(IsRelativePath(u"/usr/share"));
    EXPECT_FALSE(IsRelativePath(u"\\root"));
    EXPECT_FALSE(IsRelativePath(nullptr));
}

TEST(PathFunctions, PlainNamesTable)
{
    struct Case {
        std::u16string name;
        bool plain;
    };
    // A plain name is one component: not empty, and without separators, control characters or two
    // dots in a row, even in the middle as in a..b. A single dot within a name is fine. The name
    // with a zero inside needs its explicit length, or it would be read as just a, which is plain.
    const std::vector<Case> cases = {
        {u"profile_1", true},
        {u"en", true},
        {u"Ma\u00efa.save", true},
        {u".hidden", true},
        {u"", false},
        {u".", false},
        {u"..", false},
        {u"a..b", false},
        {u"../x", false},
        {u"a/b", false},
        {u"a\\b", false},
        {u"/etc", false},
        {u"\\x", false},
        {std::u16string(u"a\0b", 3), false},
        {u"tab\there", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPlainName(c.name), c.plain) << U8(c.name);
}

TEST(PathFunctions, ExistsCreateAndCurrentFolder)
{
    vx::test::TempDir dir;
    const std::u16string nested = dir.Wide("one/two/three");
    EXPECT_FALSE(PathExists(nested.c_str()));
    // None of the three levels exists yet, so the call has to create the parents too.
    EXPECT_TRUE(CreateFolderPath(nested.c_str()));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "one/two/three"));
    EXPECT_TRUE(CreateFolderPath(nested.c_str())); // already there
    EXPECT_TRUE(PathExists(nested.c_str()));
    // Despite its name, FileExists is true for a folder as well.
    EXPECT_TRUE(FileExists(nested));

    dir.WriteFile("file", "x");
    EXPECT_TRUE(FileExists(dir.Wide("file")));
    EXPECT_FALSE(CreateFolderPath(dir.Wide("file/below").c_str())); // a file is in the way
    EXPECT_FALSE(CreateFolderPath(u""));
    EXPECT_FALSE(PathExists(u""));

    // A "\\" in the path is read as "/".
    EXPECT_TRUE(CreateFolderPath((dir.Wide() + u"\\back\\slash").c_str()));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "back/slash"));

    const std::u16string before = GetCurrentFolder();
    ASSERT_TRUE(SetCurrentFolder(nested.c_str()));
    char16_t buffer[kCurrentFolderCapacity];
    ASSERT_TRUE(GetCurrentFolder(buffer));
    // Compared with the canonical path because the system reports the current folder with symbolic
    // links resolved, and the temporary folder may lie behind one.
    EXPECT_EQ(fs::path(U8(buffer)), fs::canonical(dir.Path() / "one/two/three"));
    // Three steps up from one/two/three is the temporary folder, where file was written above.
    EXPECT_TRUE(FileExists(u"../../../file")); // relative paths resolve against it
    EXPECT_FALSE(SetCurrentFolder(u"missing-folder"));
    ASSERT_TRUE(SetCurrentFolder(before.c_str()));
}

TEST(PathFunctions, CurrentFolderTooLongForItsBuffer)
{
    vx::test::TempDir dir;
    // Three names of 100 characters with their separators add 303 characters to the temporary
    // path, while each name stays within the usual 255-byte limit for one component.
    const std::string deep =
        dir.Utf8() + "/" + std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(100, 'c');
    // Creating and entering folders is not bound by the kMaxPath limit that the joining functions
    // keep.
    ASSERT_TRUE(CreateFolderPath(Utf8ToUtf16(deep).c_str()));
    const std::u16string before = GetCurrentFolder();
    ASSERT_TRUE(SetCurrentFolder(Utf8ToUtf16(deep).c_str()));
    auto buffer = std::make_unique<char16_t[]>(kCurrentFolderCapacity);
    // A marker that shows the failing call really writes an empty string and does not just leave
    // the buffer alone.
    buffer[0] = u'q';
    EXPECT_FALSE(GetCurrentFolder(buffer.get()));
    EXPECT_EQ(buffer[0], u'\0');
    EXPECT_GT(GetCurrentFolder().size(), kCurrentFolderCapacity); // the string form has no limit
    // Leave the deep folder before dir is destroyed.
    ASSERT_TRUE(SetCurrentFolder(before.c_str()));
}

} // namespace
