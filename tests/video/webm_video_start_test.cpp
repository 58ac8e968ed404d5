#include "video_fixture.h"

#include "video/WebMVideo.h"

namespace vx::test {
namespace {

using graphics::CWebMOpaqueVideo;

class WebMVideoStartTest : public VideoTest {};

// With the pool, Open already hands the second frame to a worker, so the
// first step into it finds it decoded instead of decoding on the main thread.
TEST_F(WebMVideoStartTest, WithThePoolOpenQueuesTheNextFrame)
{
    Write("v.webm", tools::MakeWebM(Grey(10, 5)));
    StartPool();
    CWebMOpaqueVideo video;
    ASSERT_TRUE(video.Open("v.webm"));
    ASSERT_TRUE(video.GetState().m_UseTask);
    EXPECT_NE(video.GetState().m_TaskId, -1);
    EXPECT_EQ(video.GetState().m_ShownStart, 0);
    EXPECT_EQ(video.GetState().m_NextStart, 40);
}

} // namespace
} // namespace vx::test
