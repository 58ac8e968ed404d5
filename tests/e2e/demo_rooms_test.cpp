// The demo's rooms as a player who has only the screen meets them: every
// object that a click, a hint or a tutorial step can name is drawn, or is an
// exit whose cursor says so, and every exit leads to a scene. Read from the
// XML sources the build lays out in demo-data (quest.xml, tutorial.xml,
// arrows.xml, resources.xml).
#include "core/xml/XmlReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Element {
    std::string name;
    int depth = 0;
    std::map<std::string, std::string> attributes;
    std::string Get(const std::string& key) const
    {
        const auto it = attributes.find(key);
        return it == attributes.end() ? std::string() : it->second;
    }
};

// Every element of a demo XML file in document order, with its depth.
std::vector<Element> ReadElements(const std::string& relativePath)
{
    std::ifstream in(std::filesystem::path(VX_DEMO_DATA_DIR) / relativePath, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    std::vector<Element> elements;
    const auto start = [](void* user, vx::core::XmlElement* stack, int depth) {
        static_cast<std::vector<Element>*>(user)->push_back({std::string(stack[depth].Name()), depth, {}});
    };
    const auto attribute = [](void* user, vx::core::XmlElement*, int, std::string_view name, std::string_view value,
                              bool) {
        static_cast<std::vector<Element>*>(user)->back().attributes[std::string(name)] = std::string(value);
    };
    EXPECT_TRUE(vx::core::ParseXml(text.data(), text.size(), &elements, start, attribute, nullptr, nullptr, nullptr))
        << relativePath;
    return elements;
}

struct Rect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct Object {
    std::string kind; // area, image, clip, video
    std::string picture;
    Rect box;
    int order = 0; // in the scene's list: earlier ones are drawn over later ones
};

struct Exit {
    std::string object, target;
};

struct Room {
    std::string name;
    bool closeup = false;
    std::map<std::string, Object> objects;
    int background = -1;           // the order of the object named "background"
    bool seeThrough = false;       // the background is translucent: what lies under it shows
    std::set<std::string> clicked; // objects of action and environment blocks
    std::vector<Exit> exits;
};

Rect BoxOf(const std::string& offset, const std::string& size)
{
    int x = 0, y = 0, w = 0, h = 0;
    std::istringstream(offset) >> x >> y;
    std::istringstream(size) >> w >> h;
    return {x - w / 2, y - h / 2, x + (w + 1) / 2, y + (h + 1) / 2};
}

class DemoRooms : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::map<std::string, std::string> sceneOfGuid;
        for (const Element& e : ReadElements("properties/quest.xml")) {
            if (e.name == "scene" && !e.Get("guid").empty()) {
                Room& room = rooms[e.Get("id")];
                room.name = e.Get("id");
                room.closeup = (std::stoi(e.Get("flags").empty() ? "0" : e.Get("flags")) & 2) != 0;
                sceneOfGuid[e.Get("guid")] = room.name;
            }
        }
        Room* room = nullptr;
        Object* area = nullptr;
        int order = 0;
        for (const Element& e : ReadElements("properties/quest.xml")) {
            if (e.name == "scene_content") {
                room = &rooms[sceneOfGuid[e.Get("guid")]];
                order = 0;
                continue;
            }
            if (!room) continue;
            if (e.name == "area" || e.name == "image" || e.name == "clip" || e.name == "video") {
                Object& o = room->objects[e.Get("id")];
                o.kind = e.name;
                o.picture = e.Get(e.name == "image" ? "image_id" : e.name == "clip" ? "clip_id" : "video_id");
                o.box = BoxOf(e.Get("offset"), e.Get("size"));
                o.order = order++;
                if (e.Get("id") == "background") {
                    room->background = o.order;
                    // "#A R G B": below full alpha the things under it show through.
                    int alpha = 255;
                    std::istringstream(e.Get("color").substr(1)) >> alpha;
                    room->seeThrough = alpha < 255;
                }
                area = e.name == "area" ? &o : nullptr;
                if (area) area->box = {1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
            } else if (e.name == "point" && area) {
                Rect point = BoxOf(e.Get("offset"), "0 0");
                area->box = {std::min(area->box.x0, point.x0), std::min(area->box.y0, point.y0),
                             std::max(area->box.x1, point.x1), std::max(area->box.y1, point.y1)};
            } else if ((e.name == "action_block" || e.name == "environment_block") && !e.Get("object").empty()) {
                room->clicked.insert(e.Get("object"));
            } else if (e.name == "scene_block") {
                room->exits.push_back({e.Get("object"), e.Get("scene")});
            }
        }
        for (const Element& e : ReadElements("properties/arrows.xml"))
            if (e.name == "scene") arrows[e.Get("id")] = e.attributes;
        for (const Element& e : ReadElements("properties/resources.xml"))
            if (e.name == "image") pictures[e.Get("id")] = e.Get("path");
        for (const Element& e : ReadElements("properties/tutorial.xml"))
            if ((e.name == "step" || e.name == "click") && !e.Get("object").empty())
                tutorialObjects.insert(e.Get("object"));
    }

    // True when the object is a picture drawn over its room's backdrop, with
    // a picture file of its own.
    bool IsDrawn(const Room& room, const Object& o, std::string& why) const
    {
        if (o.kind == "image") {
            const auto it = pictures.find(o.picture);
            if (it == pictures.end() ||
                !std::filesystem::exists(std::filesystem::path(VX_DEMO_DATA_DIR) / it->second)) {
                why = "its picture \"" + o.picture + "\" is missing";
                return false;
            }
        }
        if (o.kind == "area") {
            // An area of a close-up lies on the close-up's own picture.
            for (const auto& [name, below] : room.objects)
                if (below.kind == "image" && below.order > o.order && below.picture != "scene_hall" &&
                    below.box.x0 <= o.box.x0 && below.box.y0 <= o.box.y0 && below.box.x1 >= o.box.x1 &&
                    below.box.y1 >= o.box.y1)
                    return true;
            why = "an area over no picture of its own";
            return false;
        }
        if (room.background >= 0 && o.order > room.background && !room.seeThrough) {
            why = "drawn under the room's background";
            return false;
        }
        return true;
    }

    // The cursor over an exit to another room, as the game chooses it: an
    // exit arrow unless the room names it its hidden-object neighbour or it
    // is the back strip's "back_area".
    bool ShowsExitCursor(const Room& room, const std::string& object) const
    {
        for (const Exit& exit : room.exits) {
            if (exit.object != object) continue;
            const auto target = rooms.find(exit.target);
            if (target == rooms.end() || target->second.closeup || object == "back_area") return false;
            const auto neighbours = arrows.find(room.name);
            return neighbours == arrows.end() || neighbours->second.count("hog") == 0 ||
                   neighbours->second.at("hog") != object;
        }
        return false;
    }

    std::map<std::string, Room> rooms;
    std::map<std::string, std::map<std::string, std::string>> arrows;
    std::map<std::string, std::string> pictures;
    std::set<std::string> tutorialObjects;
};

TEST_F(DemoRooms, EveryObjectAClickAHintOrATutorialStepNamesIsDrawnOrAnExitWhoseCursorSaysSo)
{
    ASSERT_GT(rooms.size(), 40u);
    int checked = 0;
    for (const auto& [name, room] : rooms) {
        // What a click or a hint can name: the objects of the room's action,
        // environment and scene blocks; what a tutorial step names, wherever
        // it stands.
        std::set<std::string> named = room.clicked;
        for (const Exit& exit : room.exits) named.insert(exit.object);
        for (const std::string& object : tutorialObjects)
            if (room.objects.count(object)) named.insert(object);
        for (const std::string& object : named) {
            SCOPED_TRACE(name + "/" + object);
            const auto it = room.objects.find(object);
            ASSERT_NE(it, room.objects.end()) << "a block names an object its room lacks";
            ++checked;
            if (ShowsExitCursor(room, object)) continue;
            // The study's way back is the panel's back strip, which its hint lights.
            if (object == "back_area" && arrows.count(name) && arrows.at(name).count("back")) continue;
            std::string why;
            EXPECT_TRUE(IsDrawn(room, it->second, why)) << why;
        }
    }
    EXPECT_GT(checked, 60);
}

TEST_F(DemoRooms, EveryExitLeadsToASceneAndEveryArrowNamesAnExitOfItsRoom)
{
    for (const auto& [name, room] : rooms)
        for (const Exit& exit : room.exits) {
            SCOPED_TRACE(name + "/" + exit.object);
            EXPECT_TRUE(rooms.count(exit.target)) << "leads to \"" << exit.target << "\", no scene of the quest";
        }
    for (const auto& [scene, neighbours] : arrows) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(rooms.count(scene));
        const Room& room = rooms.at(scene);
        for (const auto& [side, value] : neighbours) {
            SCOPED_TRACE(side);
            if (side == "id") continue;
            if (side == "back") {
                EXPECT_TRUE(rooms.count(value)) << "the back strip leads to a scene";
                // Opening the back scene waits for the player to take the back
                // strip, so an exit there would do nothing; the study's
                // "back_area" stands for the strip (its hint lights the strip).
                for (const Exit& exit : room.exits) {
                    if (exit.object == "back_area") continue;
                    EXPECT_NE(exit.target, value) << "\"" << exit.object << "\" leads to the back scene";
                }
                continue;
            }
            bool isExit = false;
            for (const Exit& exit : room.exits) isExit = isExit || exit.object == value;
            EXPECT_TRUE(isExit) << "\"" << value << "\" is no exit of the room";
        }
    }
}

} // namespace
