// A drawing session that brings its own font cache: made before the session's
// hook runs, freed before the closing hook.
#include "core/memory.h"
#include "render/draw_hooks.h"
#include "render/drawing_session.h"
#include "tests/render_objects/render_fixture.h"

namespace {

using FontCacheSession = RenderDocument;

int gBegun = 0;
int gEnded = 0;

void CountBegin()
{
    ++gBegun;
}

void CountEnd()
{
    ++gEnded;
}

TEST_F(FontCacheSession, TheCacheLivesForOneSession)
{
    DrawHookTable* hooks = SaveDrawHooks();
    ASSERT_NE(hooks, nullptr);
    hooks->beginSession = CountBegin;
    hooks->endSession = CountEnd;
    gBegun = gEnded = 0;

    Handle cache = 0;
    BeginDrawingNewFontCache(&cache);
    EXPECT_NE(cache, 0);
    EXPECT_GT(GetHandleSize(cache), 0);
    EXPECT_EQ(gBegun, 1);
    EXPECT_EQ(gEnded, 0);
    EndDrawingFreeFontCache(cache);
    EXPECT_EQ(gEnded, 1);
    RestoreDrawHooks();
}

} // namespace
