// The PostScript procedures installed over the render fixture's document and
// port, with draw hook 9 collecting what they write; the printer's state is
// reset first, so that each test sees only what its own drawing writes.
#pragma once

#include <string>

#include "print/ps_graphics_state.h"
#include "print/ps_port.h"
#include "render/draw_hooks.h"
#include "render/port_procs.h"
#include "tests/effects/effects_fixture.h"

// Collects the bytes of draw hook 9.
inline std::string& CollectedPostScript()
{
    static std::string text;
    return text;
}
inline void CollectPostScript(const void* bytes, int32_t count)
{
    if (bytes && count > 0)
        CollectedPostScript().append(static_cast<const char*>(bytes), static_cast<size_t>(count));
}

class PSPortTest : public EffectsDocument {
protected:
    void SetUp() override
    {
        EffectsDocument::SetUp();
        CollectedPostScript().clear();
        LiveDrawHooks()->writeBytes = CollectPostScript;
        ASSERT_EQ(InstallPostScriptProcs(1), 0);
        Procs()->resetState();
        Procs()->setPenSize(kFixedOne, kFixedOne);
        PSInitGraphicsState();
        Take();
    }
    void TearDown() override
    {
        RemovePostScriptProcs();
        EffectsDocument::TearDown();
    }
    static PortProcTable* Procs() { return LivePortProcs(); }
    // The text written since the last Take.
    static std::string Take()
    {
        std::string text;
        text.swap(CollectedPostScript());
        return text;
    }
    // A block of points given as (h, v) pairs.
    static std::vector<uint8_t> Block(std::initializer_list<std::pair<int, int>> points)
    {
        std::vector<uint8_t> bytes(8 + 8 * points.size());
        PointBlock header = {0, static_cast<uint32_t>(points.size())};
        std::memcpy(bytes.data(), &header, sizeof header);
        size_t i = 1;
        for (const auto& p : points) {
            LongPt point = {Fx(p.second), Fx(p.first)};
            std::memcpy(bytes.data() + 8 * i++, &point, sizeof point);
        }
        return bytes;
    }
    static const PointBlock* AsBlock(const std::vector<uint8_t>& bytes)
    {
        return reinterpret_cast<const PointBlock*>(bytes.data());
    }
};
