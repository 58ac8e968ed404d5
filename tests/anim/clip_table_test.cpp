// The clip table: the image layout and index order, the XML builder's
// defaults and limits, refusal of malformed clips while the others load, and
// the binary image's checks.
#include "anim_fixture.h"

#include "anim/ClipTable.h"

#include <cstring>
#include <fstream>

namespace {

using namespace vx::misc::anim;
using vx::test::AnimTest;

// Works on the process-wide clip table: a test writes XML or binary data, loads it and then looks
// at the raw records through Find, FirstTrack and NextTrack. TearDown of the base fixture releases
// the table, so no clip of one test is left for the next. The log capture belongs to the test
// object and keeps collecting over several loads within one test.
class ClipTableTest : public AnimTest {
protected:
    CClipTable& table = CClipTable::Instance();

    // Finds the clip, then steps from its first track with NextTrack, so index 0 is the first
    // track of the XML source. Null when the clip is absent or has fewer tracks than asked for,
    // which is why callers assert on it before reading fields.
    const ClipTrack* Track(const char* clip, int index = 0)
    {
        const ClipRecord* r = table.Find(clip);
        if (!r) return nullptr;
        const ClipTrack* t = FirstTrack(*r);
        for (int i = 0; t && i < index; ++i) t = NextTrack(*t);
        return t;
    }
    std::string Points(int n, const char* name = "kp")
    {
        std::string s;
        for (int i = 0; i < n; ++i) s += "<" + std::string(name) + " t=\"" + std::to_string(i) + "\"/>";
        return s;
    }
};

// The source order is b, a, c, so an index that merely kept the source order would fail at its
// first entry.
TEST_F(ClipTableTest, NamesAreIndexedInCharacterOrderWithRecordsInTheSameOrder)
{
    LoadClips(R"(<Clip id="b" w="1" h="1"/><Clip id="a" w="2" h="2"/><Clip id="c" w="3" h="3"/>)");
    ASSERT_EQ(table.GetCount(), 3u);
    const ClipIndexEntry* index = table.GetIndex();
    const char* order[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(index[i].Name.CStr(), order[i]);
        EXPECT_NE(index[i].Name.Name().Hash(), 0u);
        // Rising offsets show that the records themselves lie in name order, not just the index
        // entries.
        if (i) {
            EXPECT_GT(index[i].Offset, index[i - 1].Offset);
        }
        const ClipRecord* r = table.Find(order[i]);
        ASSERT_NE(r, nullptr);
        // Find hands out a pointer into the image itself: image start plus the offset of the index
        // entry, with no copy between.
        EXPECT_EQ(reinterpret_cast<const unsigned char*>(r), table.GetImage() + index[i].Offset);
        // The widths tie each name to its own data: "a" was written second with w=2 and "b" first
        // with w=1, so sorting must move a record together with its name.
        EXPECT_FLOAT_EQ(r->Width, float(i == 0 ? 2 : i == 1 ? 1 : 3));
    }
    EXPECT_EQ(table.Find("d"), nullptr);
    EXPECT_EQ(log.Count("Clips loaded"), 1);
}

// The later clip replaces the earlier one instead of standing beside it: the count is 1 and the
// width is 7. One entry is also the smallest index a lookup can search.
TEST_F(ClipTableTest, ASingleClipIsFoundAndTheLaterOfTwoNamesWins)
{
    LoadClips(R"(<Clip id="x" w="1"/><Clip id="x" w="7"/>)");
    ASSERT_EQ(table.GetCount(), 1u);
    ASSERT_NE(table.Find("x"), nullptr);
    EXPECT_FLOAT_EQ(table.Find("x")->Width, 7.0f);
}

TEST_F(ClipTableTest, AbsentAttributesTakeTheirDefaults)
{
    // Each value here is either left out or written in an unusual form: "True" with a capital,
    // closed="3", a track without "vis" and a key point with nothing but its time.
    LoadClips(R"(<Clip id="c" absolute_transform="True"><image id="i" i_id="tex"><kp t="5"/></image>
                 <path id="p" closed="3"><p a="0.5 0.5"/></path><image id="j" vis="true" c="-1"/></Clip>)");
    const ClipRecord* r = table.Find("c");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Flags & kClipAbsoluteTransform, 0u); // only the exact "true"
    const ClipTrack* image = Track("c", 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Kind, kTrackImage);
    // A track's size covers its fixed part and its points: 372 bytes for an image track plus 72
    // for its one key point, 444 in all. The path below has 280 plus 24 for its one point. A
    // change to these structures changes the binary format as well.
    EXPECT_EQ(image->Size, 372u + 72u);
    EXPECT_EQ(image->Visible, 0);
    EXPECT_EQ(image->Colour, vx::misc::Color());
    EXPECT_STREQ(image->Image().Texture.CStr(), "tex");
    ASSERT_EQ(image->KeyPointCount, 1);
    EXPECT_EQ(image->KeyPoints()[0].Time, 5);
    EXPECT_EQ(image->KeyPoints()[0].Colour, vx::misc::Color(0, 0, 0, 0));
    const ClipTrack* path = Track("c", 1);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->Kind, kTrackPath);
    // A non-zero "closed" is stored as 1, so 3 does not reach the record.
    EXPECT_EQ(path->Path().Closed, 1);
    EXPECT_EQ(path->Path().PointCount, 1);
    EXPECT_EQ(path->Size, 280u + 24u);
    const ClipTrack* shown = Track("c", 2);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Visible, 1);
}

TEST_F(ClipTableTest, APathInsideATrackStartsNoTrackAndItsPointsAreIgnored)
{
    // The inner path opens no track, so its point finds the image track current and is dropped
    // with a log line. The clip itself still loads, with the image as its single track.
    LoadClips(R"(<Clip id="c"><image id="i"><path id="p"><p a="0 0"/></path></image></Clip>)");
    const ClipTrack* image = Track("c");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Kind, kTrackImage);
    EXPECT_EQ(NextTrack(*image), nullptr);
    EXPECT_EQ(log.Count("a path point outside a path track ignored"), 1);
}

TEST_F(ClipTableTest, PointsOfATrackInAnyOrderLandInTheirOwnArrays)
{
    // The three kinds of point are interleaved on purpose, and the last key point stands after the
    // closing image tag, where no track is open.
    LoadClips(R"(<Clip id="c"><image id="i"><sd k="10" id="s1"/><kp t="0"/><kpid k="10" id="k1"/><kp t="10"/>
                 <sd k="0" id="s0"/></image><kp t="3"/></Clip>)");
    const ClipTrack* t = Track("c");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->KeyPointCount, 2);
    ASSERT_EQ(t->SoundPointCount, 2);
    ASSERT_EQ(t->KeyPointIdCount, 1);
    EXPECT_EQ(t->KeyPoints()[1].Time, 10);
    // Sound points keep their source order: "s1" at 10 stays ahead of "s0" at 0. Key points, by
    // contrast, must come in time order or the clip is refused.
    EXPECT_STREQ(t->SoundPoints()[0].Name.CStr(), "s1");
    EXPECT_STREQ(t->SoundPoints()[1].Name.CStr(), "s0");
    EXPECT_STREQ(t->KeyPointIds()[0].Name.CStr(), "k1");
    EXPECT_EQ(log.Count("a point outside a track ignored"), 1);
}

TEST_F(ClipTableTest, TheTwoHundredFiftySixthPointRefusesItsClipAndTheOthersLoad)
{
    struct Case {
        const char* track;
        const char* point;
        const char* message;
    } cases[] = {
        {"image", "kp", "ClipsLoader - clip can't have more than 255 keypoints, aborting"},
        {"image", "sd", "ClipsLoader - clip can't have more than 255 soundpoints, aborting"},
        {"image", "kpid", "ClipsLoader - clip can't have more than 255 soundpoints, aborting"},
        {"path", "p", "ClipsLoader - path can't have more than 255 points, aborting"},
    };
    // Each pass loads a clip at the limit, one past it and an empty one after it, so the refusal
    // must neither come a point early nor stop the clips that follow.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        std::string pts255, pts256;
        for (int i = 0; i < 256; ++i) {
            // All timed points share t=1, which is allowed, so the count alone can cause the
            // refusal. Path points carry a position instead of a time.
            const std::string p =
                std::string("<") + c.point + (std::strcmp(c.point, "p") ? " t=\"1\"/>" : " a=\"0 0\"/>");
            if (i < 255) pts255 += p;
            pts256 += p;
        }
        const std::string track = c.track;
        LoadClips("<Clip id=\"full\"><" + track + ">" + pts255 + "</" + track + "></Clip><Clip id=\"over\"><" + track +
                  ">" + pts256 + "</" + track + "></Clip><Clip id=\"next\"/>");
        EXPECT_NE(table.Find("full"), nullptr);
        EXPECT_EQ(table.Find("over"), nullptr);
        EXPECT_NE(table.Find("next"), nullptr);
        // At least one, not exactly one: the log still holds the lines of earlier passes, and the
        // "sd" and "kpid" cases share a message.
        EXPECT_GE(log.Count(c.message), 1);
        EXPECT_GE(log.Count("Clip refused: 'over'"), 1);
    }
}

TEST_F(ClipTableTest, MalformedClipsAreRefusedWithALogLine)
{
    std::string big;
    // An image track without points takes 372 bytes, so 11300 of them make 4,203,600 bytes, just
    // above the 4,194,304 of 4 MiB.
    for (int i = 0; i < 11300; ++i) big += "<image/>";
    LoadClips(R"(<Clip id="order"><image><kp t="10"/><kp t="5"/></image></Clip>
                 <Clip id="negative"><image><kp t="-1"/></image></Clip>
                 <Clip id="big">)" +
              big + R"(</Clip><Clip id="ok"><image><kp t="0"/><kp t="0"/></image></Clip>)");
    EXPECT_EQ(table.Find("order"), nullptr);
    EXPECT_EQ(table.Find("negative"), nullptr);
    EXPECT_EQ(table.Find("big"), nullptr);
    // Two key points at the same time are in order; a time must not fall, but it may repeat.
    EXPECT_NE(table.Find("ok"), nullptr);
    EXPECT_EQ(log.Count("key points are out of time order"), 1);
    EXPECT_EQ(log.Count("larger than 4 MiB"), 1);
}

// Full tracks fill the 4 MiB a clip may take well before anything else: the
// refusal says at which track, and how many fit.
TEST_F(ClipTableTest, AClipOfTooManyFullTracksIsRefusedSayingHowManyFit)
{
    std::string track = "<image>";
    for (int i = 0; i < 255; ++i) track += "<kp t=\"" + std::to_string(i) + "\"/>";
    track += "</image>";
    const auto clip = [&](const char* id, int tracks) {
        std::string out = std::string("<Clip id=\"") + id + "\">";
        for (int i = 0; i < tracks; ++i) out += track;
        return out + "</Clip>";
    };
    // A full track takes 372 + 255 * 72 = 18,732 bytes. 150 of them come to 2,809,800 bytes and
    // fit in 4 MiB, while 250 come to 4,683,000 and do not.
    LoadClips(clip("fits", 150) + clip("over", 250));
    EXPECT_NE(table.Find("fits"), nullptr);
    EXPECT_EQ(table.Find("over"), nullptr);
    std::string line;
    for (const std::string& l : log.Lines())
        if (l.find("Clip refused: 'over'") != std::string::npos) line = l;
    EXPECT_NE(line.find("larger than 4 MiB at its track "), std::string::npos) << line;
    EXPECT_NE(line.find(" tracks of 255 key points"), std::string::npos) << line;
}

TEST_F(ClipTableTest, WithoutClipsXmlTheClipFolderIsReadSkippingGroupsAndState)
{
    // No properties/clips.xml is written, which sends Load to the clip folder.
    folder.WriteFile("clips/b.xml", "<?xml version=\"1.0\"?><Clip id=\"b\"/>");
    folder.WriteFile("clips/a.xml", "<?xml version=\"1.0\"?><Clip id=\"a\"/>");
    folder.WriteFile("clips/groups.xml", "<?xml version=\"1.0\"?><Clip id=\"g\"/>");
    folder.WriteFile("clips/state.xml", "<?xml version=\"1.0\"?><Clip id=\"s\"/>");
    ASSERT_TRUE(table.Load());
    EXPECT_EQ(log.Count("Can't load clip: 'properties/clips.xml'"), 1);
    // The number covers every file found, including groups.xml and state.xml, whose clips are then
    // left out.
    EXPECT_EQ(log.Count("Found 4 clips"), 1);
    EXPECT_EQ(log.Count("Loaded clip: 'clips/a.xml'"), 1);
    EXPECT_NE(table.Find("a"), nullptr);
    EXPECT_NE(table.Find("b"), nullptr);
    EXPECT_EQ(table.Find("g"), nullptr);
    EXPECT_EQ(table.Find("s"), nullptr);
}

TEST_F(ClipTableTest, SaveWritesTheImageThatLoadReadsBack)
{
    LoadClips(
        R"(<Clip id="a" w="5"><image id="i" vis="true"><kp t="0"/><sd k="0" id="snd"/></image></Clip><Clip id="b"/>)");
    // Copied before the reload, because Load replaces the image that GetImage points to.
    const std::string built(reinterpret_cast<const char*>(table.GetImage()), table.GetImageSize());
    ASSERT_TRUE(table.Save());
    ASSERT_TRUE(table.Load());
    EXPECT_FALSE(table.IsOwned());
    EXPECT_FALSE(table.Save()); // read from that file
    // Byte for byte the same, so saving and reading back changes nothing in the image.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(table.GetImage()), table.GetImageSize()), built);
    ASSERT_NE(table.Find("a"), nullptr);
    EXPECT_FLOAT_EQ(table.Find("a")->Width, 5.0f);
}

TEST_F(ClipTableTest, AnImageOfAnotherVersionShowsTheMessageAndLeavesTheTableEmpty)
{
    folder.WriteFile("properties/clips.xml", "<?xml version=\"1.0\"?><Clip id=\"x\"/>");
    // The fourth byte is the format version, here 1, followed by four zero bytes of count. The
    // explicit length of 8 is needed because a plain C string would end at the first zero byte.
    folder.WriteFile("properties/clips.bindump", std::string("CLP\x01\0\0\0\0", 8));
    // A wrong version still counts as loaded: Load returns true with an empty table, and the valid
    // XML beside it is not used instead.
    EXPECT_TRUE(table.Load());
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_EQ(table.Find("x"), nullptr); // no XML tried
    EXPECT_EQ(log.Count("has wrong format version or is corrupted."), 1);
    EXPECT_EQ(log.Count("Supported format: 2, format in bindump: 1"), 1);
}

// Damage inside one record costs that clip alone, while a header that cannot be true costs the
// whole image.
TEST_F(ClipTableTest, ADamagedRecordOfABinaryImageIsRefusedAndTheOthersAreFound)
{
    LoadClips(R"(<Clip id="a"><image><kp t="0"/></image></Clip><Clip id="b"><image><kp t="0"/></image></Clip>)");
    std::string image(reinterpret_cast<const char*>(table.GetImage()), table.GetImageSize());
    const ClipIndexEntry* index = table.GetIndex();
    // Clip "a": its track claims more key points than it holds.
    image[index[0].Offset + sizeof(ClipRecord) + offsetof(ClipTrack, KeyPointCount)] = 9;
    // Nine key points would need 372 + 9 * 72 = 1,020 bytes, but the track has 444. The load as a
    // whole still succeeds.
    ASSERT_TRUE(table.LoadFromMemory(image.data(), image.size()));
    EXPECT_EQ(table.Find("a"), nullptr);
    EXPECT_NE(table.Find("b"), nullptr);
    EXPECT_EQ(log.Count("Clip refused: 'a' in 'memory'"), 1);

    // A count past the end is a corrupt image.
    std::string corrupt = image;
    // Byte 4 is the low byte of the record count, which goes from 2 to 255, far more than this
    // image can hold.
    corrupt[4] = char(0xFF);
    EXPECT_FALSE(table.LoadFromMemory(corrupt.data(), corrupt.size()));
    // The failed load also drops the previous image, so "b", found a moment ago, is gone.
    EXPECT_EQ(table.Find("b"), nullptr);
}

} // namespace

namespace {

TEST_F(ClipTableTest, AnImageWrittenByAnotherWriterLoadsInPlace)
{
    // The image comes from a stored file instead of this program's own Save, so an error made
    // alike in writing and reading cannot hide here.
    const std::string bytes = vx::test::ReadFileBytes(VX_SOURCE_DIR "/fuzz/corpus/fuzz_clip_table/valid.bindump");
    folder.WriteFile("properties/clips.bindump", bytes);
    ASSERT_TRUE(table.Load());
    // Not owned means the table uses the file's image as it is, without building one from XML.
    EXPECT_FALSE(table.IsOwned());
    ASSERT_EQ(table.GetCount(), 2u);
    const ClipTrack* image = Track("a");
    ASSERT_NE(image, nullptr);
    EXPECT_STREQ(image->Image().Texture.CStr(), "tex");
    EXPECT_EQ(image->KeyPointCount, 2);
    EXPECT_EQ(image->KeyPoints()[1].Time, 1000);
    EXPECT_STREQ(image->SoundPoints()[0].Name.CStr(), "snd");
    ASSERT_NE(Track("b"), nullptr);
    EXPECT_EQ(Track("b")->Kind, kTrackClipView);
}

} // namespace
