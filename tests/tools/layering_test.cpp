// Which layers see which. docs/architecture.md's layer table says what each
// folder may link; every include of every file must keep to it, directly or
// through what the folder links, and the host's rows must be the rooms that
// its CMakeLists makes (build/host_rooms.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Include {
    std::string header;
    bool angled;  // <...> rather than "..."
};

struct SourceFile {
    std::string path;  // from the source tree's root
    std::vector<Include> includes;
};

// A row of the table: the folder, what it may link (each name in backticks),
// and whether its angled includes must be the C++ standard headers alone.
struct Layer {
    std::string folder;  // "host/window", "pc", "tests" ...
    std::vector<std::string> links;
    bool standardHeadersOnly = false;
    bool anything = false;
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> backticked(const std::string& cell) {
    std::vector<std::string> names;
    for (size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
        const size_t close = cell.find('`', open + 1);
        if (close == std::string::npos) break;
        names.push_back(cell.substr(open + 1, close - open - 1));
        open = close + 1;
    }
    return names;
}

std::string withoutSlash(std::string folder) {
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder;
}

std::vector<Layer> layerTable(const std::string& markdown) {
    std::vector<Layer> layers;
    std::istringstream lines(markdown);
    bool inTable = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("| folder | what it holds | may link |", 0) == 0) inTable = true;
        else if (inTable && line.rfind("|", 0) != 0) break;
        if (!inTable || line.rfind("| `", 0) != 0) continue;
        std::vector<std::string> cells;
        std::stringstream row(line.substr(1));
        for (std::string cell; std::getline(row, cell, '|');) cells.push_back(cell);
        if (cells.size() < 3) continue;
        for (const std::string& folder : backticked(cells[0])) {
            Layer layer{withoutSlash(folder), backticked(cells[2])};
            layer.standardHeadersOnly = cells[2].find("the C++ standard headers alone") != std::string::npos;
            layer.anything = cells[2].find("anything") != std::string::npos;
            layers.push_back(layer);
        }
    }
    return layers;
}

// The system libraries whose headers an angled include names.
std::string libraryOfAngled(const std::string& header) {
    if (header.rfind("SDL2/", 0) == 0 || header == "SDL.h") return "SDL2";
    if (header == "png.h") return "libpng";
    if (header.rfind("adplug/", 0) == 0) return "libadplug";
    if (header == "term.h" || header == "curses.h") return "terminfo";
    return {};
}

// Each folder's reach: its own folder and links, and all its host rooms reach.
std::map<std::string, std::set<std::string>> reaches(const std::vector<Layer>& layers) {
    std::map<std::string, const Layer*> byFolder;
    for (const Layer& l : layers) byFolder[l.folder] = &l;
    std::map<std::string, std::set<std::string>> reach;
    for (const Layer& l : layers) {
        std::set<std::string>& r = reach[l.folder];
        std::vector<std::string> todo{l.folder};
        while (!todo.empty()) {
            const std::string folder = todo.back();
            todo.pop_back();
            if (!r.insert(folder).second) continue;
            const auto it = byFolder.find(folder);
            if (it == byFolder.end() || (folder.rfind("host/", 0) != 0 && folder != l.folder)) continue;
            for (const std::string& link : it->second->links) todo.push_back(link);
        }
    }
    return reach;
}

// The layer a file belongs to: the longest folder of the table it lies in.
const Layer* layerOf(const std::string& path, const std::vector<Layer>& layers) {
    const Layer* best = nullptr;
    for (const Layer& l : layers)
        if (path.rfind(l.folder + "/", 0) == 0 && (!best || l.folder.size() > best->folder.size())) best = &l;
    return best;
}

bool reachable(const std::string& header, const std::set<std::string>& reach) {
    for (const std::string& r : reach)
        if (header == r || header.rfind(r + "/", 0) == 0) return true;
    return false;
}

// Every include that breaks the table, one line each.
std::vector<std::string> violations(const std::vector<SourceFile>& files, const std::vector<Layer>& layers) {
    const auto reach = reaches(layers);
    std::vector<std::string> found;
    for (const SourceFile& f : files) {
        const Layer* layer = layerOf(f.path, layers);
        if (!layer || layer->anything) continue;
        const std::set<std::string>& r = reach.at(layer->folder);
        for (const Include& i : f.includes) {
            bool allowed = true;
            if (!i.angled) {
                allowed = reachable(i.header, r);
            } else if (const std::string library = libraryOfAngled(i.header); !library.empty()) {
                allowed = r.count(library) != 0;
            } else if (layer->standardHeadersOnly) {
                allowed = i.header.find('.') == std::string::npos;
            }
            if (!allowed)
                found.push_back(f.path + " includes " + (i.angled ? "<" : "\"") + i.header + (i.angled ? ">" : "\""));
        }
    }
    return found;
}

std::vector<Include> includesOf(const std::string& text) {
    std::vector<Include> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const size_t hash = line.find_first_not_of(" \t");
        if (hash == std::string::npos || line.compare(hash, 8, "#include") != 0) continue;
        const size_t open = line.find_first_of("<\"", hash + 8);
        const size_t close = line.find_first_of(">\"", open + 1);
        if (open == std::string::npos || close == std::string::npos) continue;
        found.push_back({line.substr(open + 1, close - open - 1), line[open] == '<'});
    }
    return found;
}

std::vector<SourceFile> sourceTree() {
    const fs::path root(MERIDOVANTE_SOURCE_DIR);
    std::vector<SourceFile> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = fs::relative(it->path(), root).string();
        if (it->is_directory() && (relative == "build" || relative == ".git" || relative.ends_with("node_modules"))) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (it->is_regular_file() && (ext == ".cpp" || ext == ".h" || ext == ".c"))
            files.push_back({relative, includesOf(readFile(it->path()))});
    }
    return files;
}

std::vector<Layer> documentedLayers() {
    return layerTable(readFile(fs::path(MERIDOVANTE_SOURCE_DIR) / "docs" / "architecture.md"));
}

TEST(Layering, EveryIncludeKeepsToTheDocumentedTable) {
    const std::vector<Layer> layers = documentedLayers();
    ASSERT_GT(layers.size(), 10u) << "the layer table of docs/architecture.md";
    const std::vector<SourceFile> files = sourceTree();
    ASSERT_GT(files.size(), 100u);
    for (const std::string& v : violations(files, layers)) ADD_FAILURE() << v;
}

TEST(Layering, EveryFileLiesInAFolderOfTheTable) {
    const std::vector<Layer> layers = documentedLayers();
    for (const SourceFile& f : sourceTree())
        EXPECT_NE(layerOf(f.path, layers), nullptr) << f.path << " is in no folder of docs/architecture.md's table";
}

// A file in any folder that includes something beyond its reach is caught,
// whatever the folder: one is made up in each and checked with the tree.
TEST(Layering, AForbiddenIncludeInAnyFolderIsCaught) {
    const std::vector<Layer> layers = documentedLayers();
    const auto reach = reaches(layers);
    const std::vector<std::string> candidates = {"pc/machine.h", "host/run/run.h",       "host/session/session.h",
                                                 "src/video.h",  "host/window/window.h", "dos/dos.h"};
    for (const Layer& layer : layers) {
        if (layer.anything) continue;
        const auto forbidden = std::find_if(candidates.begin(), candidates.end(), [&](const std::string& h) {
            return !reachable(h, reach.at(layer.folder));
        });
        ASSERT_NE(forbidden, candidates.end()) << layer.folder << " may reach every candidate";
        std::vector<SourceFile> files = {{layer.folder + "/made_up.cpp", {{*forbidden, false}}}};
        EXPECT_EQ(violations(files, layers).size(), 1u) << layer.folder << " including " << *forbidden;
        // An angled library header it does not link is caught too.
        if (!reach.at(layer.folder).count("SDL2")) {
            files = {{layer.folder + "/made_up.cpp", {{"SDL2/SDL.h", true}}}};
            EXPECT_EQ(violations(files, layers).size(), 1u) << layer.folder << " including <SDL2/SDL.h>";
        }
    }
}

// host_rooms.txt: "host/window: host/watching, host/keyboard, SDL2" a line a room.
std::map<std::string, std::set<std::string>> cmakeRooms() {
    std::map<std::string, std::set<std::string>> rooms;
    std::istringstream in(readFile(fs::path(MERIDOVANTE_BINARY_DIR) / "host_rooms.txt"));
    for (std::string line; std::getline(in, line);) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::set<std::string>& links = rooms[line.substr(0, colon)];
        std::stringstream rest(line.substr(colon + 1));
        for (std::string link; std::getline(rest, link, ',');) {
            link.erase(0, link.find_first_not_of(' '));
            if (!link.empty()) links.insert(link);
        }
    }
    return rooms;
}

TEST(Layering, TheHostsRowsAreTheRoomsCMakeMakes) {
    std::map<std::string, std::set<std::string>> documented;
    for (const Layer& l : documentedLayers()) {
        if (l.folder.rfind("host/", 0) == 0) documented[l.folder] = {l.links.begin(), l.links.end()};
    }
    const auto rooms = cmakeRooms();
    ASSERT_FALSE(rooms.empty()) << "host_rooms.txt in the build folder";
    EXPECT_EQ(documented, rooms);
    // Every folder of host/ is a room.
    for (const auto& entry : fs::directory_iterator(fs::path(MERIDOVANTE_SOURCE_DIR) / "host")) {
        if (entry.is_directory()) {
            EXPECT_TRUE(rooms.count("host/" + entry.path().filename().string())) << entry.path();
        }
    }
}

}  // namespace
