#pragma once
// The tangled wires, registered as "camera_provoda": six wires hang from six
// sockets and cross one another. The player takes a wire by its socket into
// the hand and drops it on another socket, and the two wires trade places.
// Wherever one wire lies over another a small animated marker shows; with
// none left the puzzle is solved. Init shuffles the wires until they cross.
// Presses wait until the police station's stair area loses flag 64, and the
// skip is offered at that moment.
//
// Scene objects: the wire images "wire1" to "wire6", each wire's shape as it
// hangs from its own socket "wireN_area", the sockets' places "baseN" and
// their click areas "wireN_click". Nothing is saved: a loaded game shuffles
// afresh.
#include "anim/Clip.h"
#include "core/math/Vector.h"
#include "game/play/minigame/Minigame.h"
#include "sound/SoundPlayer.h"

#include <array>
#include <vector>

namespace ka {
class CAreaObject;
class CImageObject;
class CSceneObject;
} // namespace ka

namespace game {

class CProvodaWire {
public:
    CProvodaWire(ka::CImageObject* image, ka::CAreaObject* shape, ka::CAreaObject* base);

    ka::CImageObject* GetImage() const { return m_Image; }
    ka::CAreaObject* GetShape() const { return m_Shape; }
    ka::CAreaObject* GetBase() const { return m_Base; }
    vx::misc::FloatVector GetHome() const { return m_Home; }

private:
    ka::CImageObject* m_Image;
    ka::CAreaObject* m_Shape;
    ka::CAreaObject* m_Base;
    vx::misc::FloatVector m_Home;
};

struct CProvodaSocket {
    ka::CAreaObject* Click = nullptr;
    ka::CAreaObject* Base = nullptr;
    CProvodaWire* Wire = nullptr;
    bool Hover = false;
    int Alpha = 0;
};

class CCameraProvodaMinigame : public CMinigame {
public:
    static constexpr const char* kTypeName = "camera_provoda";
    static constexpr const char* kGatePath = "19_Front_Police/stair_area";
    static constexpr std::uint16_t kGateFlag = 64;
    // Said at a press while the stairs are shut.
    static constexpr int kLockedText = 508;
    static constexpr const char* kMarkerClip = "clip_provoda";
    static constexpr const char* kTakeSound = "19_front_police_m_i_take_provod";
    static constexpr const char* kGoodSound = "19_front_police_m_i_set_gud_provod";
    static constexpr const char* kBadSound = "19_front_police_m_i_set_bad_provod";
    static constexpr int kWires = 6;
    // Swaps before the shuffle may end.
    static constexpr int kShuffleSwaps = 12;
    // Wires that cannot cross (missing shapes) would keep the shuffle going
    // for ever.
    static constexpr int kMaxShuffleSwaps = 1000;
    // Points of a wire's shape taken into the crossing test.
    static constexpr std::size_t kMaxShapePoints = 100;
    // Sample spacing along a wire, in scene units.
    static constexpr float kSampleStep = 5.0f;
    static constexpr int kHighlightMax = 200;
    // Highlight alpha per second.
    static constexpr float kHighlightSpeed = 255.0f * 5.0f;
    // Markers start at a random time below this, so they do not pulse as one.
    static constexpr float kMarkerTimeSpread = 500.0f;

    using Polygon = std::vector<vx::misc::FloatVector>;

    CCameraProvodaMinigame();
    ~CCameraProvodaMinigame() override;

    // Also again on the same scene: the wires as they hang then are home.
    void Init() override;
    ka::CSceneObject* GetHintObject(const char*) override { return nullptr; }
    void Solve() override;
    void Update() override;
    void Draw(vx::graphics::CRenderer& renderer) override;
    bool OnPointerDown(const vx::misc::IntVector& point) override;
    bool OnPointerMove(const vx::misc::IntVector& point) override;
    bool OnPutBack() override;

    // The even-odd rule over the polygon's edges, each from the previous
    // vertex: a point on an edge counts where the ray to its left crosses
    // the outline an odd number of times (a left edge out, a right one in).
    static bool IsInside(const Polygon& polygon, const vx::misc::FloatVector& point);
    // The samples along a polyline: trunc(length / 5) + 1 per segment from
    // its start; the last point is never one.
    static std::vector<vx::misc::FloatVector> Samples(const Polygon& polyline);

    // Socket n (0 to 5) and its wire swap places with socket m's.
    void Swap(int a, int b);
    // The markers made anew for every pair of sockets.
    void Recount();
    // The shape of a wire placed in a socket.
    Polygon PlacedShape(const CProvodaWire& wire, const CProvodaSocket& socket) const;

    const CProvodaSocket& GetSocket(int index) const { return m_Sockets[static_cast<std::size_t>(index)]; }
    const CProvodaWire& GetWire(int index) const { return *m_Wires[static_cast<std::size_t>(index)]; }
    // The socket (0 to 5) holding the wire, -1 when none.
    int FindSocket(const CProvodaWire& wire) const;
    std::size_t GetMarkerCount() const { return m_Markers.size(); }
    const std::vector<vx::misc::anim::CClip>& GetMarkers() const { return m_Markers; }
    const ka::CSceneObject* GetGate() const { return m_Gate; }
    // The marker clips made since Init began (the shuffle's included).
    int GetMarkersMade() const { return m_MarkersMade; }
    // The swaps the last shuffle made.
    int GetShuffleSwaps() const { return m_ShuffleSwaps; }
    // The sockets (0 to 5) of the first swap of the shuffle.
    std::array<int, 2> GetFirstSwap() const { return m_FirstSwap; }

private:
    bool CrossingTest(int a, int b);
    void Shuffle();
    // The puzzle's wire the hand holds, or null.
    CProvodaWire* HeldWire() const;
    void Take(CProvodaSocket& socket);
    void Drop(int socket, CProvodaWire& held);

    std::vector<std::unique_ptr<CProvodaWire>> m_Wires;
    std::array<CProvodaSocket, kWires> m_Sockets;
    std::vector<vx::misc::anim::CClip> m_Markers;
    ka::CSceneObject* m_Gate = nullptr;
    vx::sound::TSoundPlayer m_TakeSound, m_GoodSound, m_BadSound;
    int m_ShuffleSwaps = 0;
    int m_MarkersMade = 0;
    std::array<int, 2> m_FirstSwap{-1, -1};
};

} // namespace game
