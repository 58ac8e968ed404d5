#pragma once
// The ball routing puzzle, registered as "truck": coloured balls stand on the
// points of a track network. A selected ball lights every spot of its colour
// it can reach without passing another ball; a press on a lit spot sends it
// there along the shortest route, 0.15 s a leg. Solved when every dot holds
// a ball of its colour.
//
// Scene objects: balls (images whose name begins with "b" and holds
// "ball"), their selected looks "l" + name, dots ("dot"), start spots
// ("start"), point areas ("point"); an item's hint names the point it stands
// on and its name carries its colour ("bball_red1": "red"). The network is
// "properties/truck_minigame.xml": paths numbered 0, 1, ... in document
// order, each joining its first and last point. Nothing is saved.
#include "core/math/Vector.h"
#include "game/minigames/Spline.h"
#include "game/play/minigame/Minigame.h"
#include "sound/SoundPlayer.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ka {
class CAreaObject;
class CImageObject;
} // namespace ka

namespace vx::graphics {
class CTexture;
} // namespace vx::graphics

namespace game {

struct TruckItem {
    explicit TruckItem(ka::CImageObject* object);
    virtual ~TruckItem() = default;
    bool Contains(const vx::misc::IntVector& point) const;
    void Draw(vx::graphics::CRenderer& renderer) const;
    vx::misc::FloatVector GetPosition() const;

    ka::CImageObject* m_Object;
    std::string m_Key;
    std::string m_PointId;
};

struct TruckBall : TruckItem {
    explicit TruckBall(ka::CImageObject* object) : TruckItem(object) {}

    vx::graphics::CTexture* m_Highlight = nullptr;
    vx::misc::FloatVector m_StartPosition;
    // The point of the scene's hint; a ball on a point the network lacks
    // cannot be selected.
    std::string m_HomePointId;
};

struct TruckPath {
    int m_Id = 0;
    std::string m_Direction, m_Reverse;
    std::vector<std::string> m_Points;
};

// Every simple chain of paths from a point, depth first, both ways along
// each path in file order; a chain that ends on a wanted point is a route,
// once for each time the point is wanted. A chain ends where it comes back
// to a point it passed. A route is blocked at its first point after the
// start that is not free; blocked routes are not kept, their blocking
// points are (each once, in the order the routes were found). As a safety
// limit the search stops, with a log line, after kMaxChains chains: it runs
// inside a press, and the number of chains grows exponentially with the
// network's cycles.
//
// Memory: tables the size of the network, the chain being walked, and one
// small record per chain (a step back to the chain it grew from), so a route
// costs a record, not a copy of its points.
class TruckRouteSearch {
public:
    static constexpr int kMaxChains = 100000;
    using FreeTest = std::function<bool(const std::string& point)>;

    explicit TruckRouteSearch(const std::vector<std::unique_ptr<TruckPath>>& paths) : m_Paths(paths) {}

    // Without a test every point is free. The test is asked once per point.
    void Run(const std::string& from, const std::vector<std::string>& ends, const FreeTest& isFree = nullptr);
    void Clear();
    int GetExploredChains() const { return m_Explored; }
    bool Stopped() const { return m_Stopped; }

    // The routes kept, in the order found.
    std::size_t GetRouteCount() const { return m_Found.size(); }
    TruckPath GetRoute(std::size_t index) const;
    std::size_t GetRouteLength(std::size_t index) const;
    const std::string& GetRouteEnd(std::size_t index) const;
    bool Reaches(const std::string& point) const;
    const std::vector<std::string>& GetBlockedPoints() const { return m_Blocked; }

private:
    struct Step {
        int path;
        bool backward;
    };
    // A chain: the chain it grew from by one step (-1: the start alone).
    struct Chain {
        int parent;
        Step step;
        int length; // points
        int last;
    };
    void Explore(int chain, int blockedAt);
    int PointId(const std::string& name);

    const std::vector<std::unique_ptr<TruckPath>>& m_Paths;
    std::unordered_map<std::string, int> m_Ids;
    std::vector<std::string> m_Names;
    std::vector<std::vector<int>> m_PathPoints;
    std::vector<std::vector<Step>> m_Next;
    std::vector<int> m_Wanted, m_OnChain;
    std::vector<char> m_Free, m_Reached, m_BlockedSeen;
    std::vector<Chain> m_Chains;
    std::vector<int> m_Found;
    std::vector<std::string> m_Blocked;
    int m_Explored = 0;
    bool m_Stopped = false;
};

class CTruckMinigame : public CMinigame {
public:
    static constexpr const char* kTypeName = "truck";
    static constexpr const char* kFile = "properties/truck_minigame.xml";
    static constexpr const char* kMoveSound = "33_33_m_i_sariki_move_ball";
    static constexpr const char* kPathOpenSound = "33_33_m_i_sariki_path_open";
    static constexpr const char* kPathClosedSound = "33_33_m_i_sariki_path_closed";
    static constexpr const char* kFinishSound = "33_33_m_i_sariki_ball_finish";
    static constexpr float kLegSeconds = 0.15f;
    static constexpr float kResetFadeSeconds = 0.3f;
    static constexpr int kMaxExploredChains = TruckRouteSearch::kMaxChains;
    // How far a ball must stand from its start before its shadow shows.
    static constexpr float kShadowDistance = 7.0f;

    CTruckMinigame();
    ~CTruckMinigame() override;

    void Init() override;
    void Solve() override;
    void Update() override;
    void Draw(vx::graphics::CRenderer& renderer) override;
    bool OnPointerDown(const vx::misc::IntVector& point) override;
    bool OnPointerMove(const vx::misc::IntVector& point) override;

    // The text after the first "_" without its last character; empty
    // without "_".
    static std::string ParseKey(const char* name);
    // An alpha as the renderer takes it: 256 is drawn as 255.
    static int GlowAlpha(int alpha) { return alpha > 255 ? 255 : alpha; }

    bool IsPointFree(const std::string& point) const;
    void ComputeTargets();
    // The target's shortest route, the first found of equal ones; null: none.
    const TruckPath* ChooseRoute(const TruckItem& target);
    bool CheckSolved() const;

    std::size_t GetPathCount() const { return m_Paths.size(); }
    // The selected ball's routes, which no ball blocks, in the order found.
    std::vector<TruckPath> GetRoutes() const;
    const std::vector<TruckItem*>& GetTargets() const { return m_Targets; }
    const std::vector<TruckItem*>& GetBlockedDots() const { return m_BlockedDots; }
    TruckBall* FindBall(const char* name) const;
    TruckItem* FindSpot(const char* name) const;
    TruckBall* GetSelected() const { return m_Selected; }
    bool IsMoving() const { return m_IsMoving; }
    bool IsResetting() const { return m_Resetting; }
    float GetMoveDuration() const { return m_MoveDuration; }
    int GetPulse() const { return m_Pulse; }
    int GetExploredChains() const { return m_Explored; }
    void SetPulseTime(float halfMs);

private:
    bool ReadPaths();
    ka::CAreaObject* FindPoint(const std::string& name) const;
    void StartBallMove();
    void ClearSelection();
    void DrawCentred(vx::graphics::CRenderer& renderer, vx::graphics::CTexture* texture,
                     const vx::misc::FloatVector& at) const;

    std::vector<std::unique_ptr<TruckBall>> m_Balls;
    std::vector<std::unique_ptr<TruckItem>> m_Dots, m_Starts;
    std::vector<TruckItem*> m_Targets, m_BlockedDots;
    std::vector<ka::CAreaObject*> m_PointAreas;
    std::vector<std::unique_ptr<TruckPath>> m_Paths;
    TruckRouteSearch m_Search{m_Paths};
    TruckPath m_ChosenPath;
    const TruckPath* m_ChosenRoute = nullptr;
    TSplineFunc<vx::misc::FloatVector> m_Path;
    bool m_IsMoving = false, m_Resetting = false, m_ResetFadingOut = false;
    float m_MoveTime = 0.0f, m_MoveDuration = 0.0f, m_ResetTime = 0.0f;
    float m_PulseTime = 0.0f;
    int m_Pulse = 0;
    int m_Explored = 0;
    ka::CImageObject* m_ResetButton = nullptr;
    ka::CImageObject* m_ResetLight = nullptr;
    vx::graphics::CTexture *m_ShadowTexture = nullptr, *m_WhiteLightTexture = nullptr, *m_RedLightTexture = nullptr;
    TruckBall* m_Selected = nullptr;
    TruckBall* m_Hovered = nullptr;
    vx::sound::TSoundPlayer m_MoveSound, m_PathOpenSound, m_PathClosedSound, m_FinishSound;
};

} // namespace game
