// The adapter kinds and the one a machine gets.
#include "pc/video.h"

#include "pc/video_cga.h"
#include "pc/video_ega.h"
#include "pc/video_vga.h"

namespace pc {

std::string_view adapterName(AdapterKind kind) {
    switch (kind) {
        case AdapterKind::Cga: return "cga";
        case AdapterKind::Ega: return "ega";
        case AdapterKind::Vga: return "vga";
    }
    return "?";
}

std::unique_ptr<VideoAdapter> makeVideoAdapter(Machine& machine, AdapterKind kind, int egaSwitch) {
    switch (kind) {
        case AdapterKind::Cga: return std::make_unique<CgaAdapter>(machine);
        case AdapterKind::Ega: return std::make_unique<EgaAdapter>(machine, egaSwitch);
        case AdapterKind::Vga: break;
    }
    return std::make_unique<VgaAdapter>(machine);
}

}  // namespace pc
