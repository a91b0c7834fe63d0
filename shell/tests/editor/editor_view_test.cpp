// The editor view inside the process: its refusals, the order in which a host may let go of
// views and objects, the size change through the host's frame and the host's parameter menu.
// The Done-when checks through the built bundle are tools/vst3-check's (--editor).
#include "core/params/param_store.h"
#include "editor/infra/edit_sequence.h"
#include "editor/infra/gui_size.h"
#include "framework/igraphics.h"
#include "shell/editor_view.h"
#include "shell/tests/editor/editor_host.h"

#include <atomic>
#include <thread>

using namespace shelltest;

namespace
{

using MenuHost = host::MenuComponentHandler;

} // namespace

TEST(EditorView, AnotherWindowTypeIsRefusedAndBuildsNothing)
{
    Plugin p;
    IPlugView* v = p.controller->createView(ViewType::kEditor);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->isPlatformTypeSupported(kX11), kResultOk);
    EXPECT_EQ(v->isPlatformTypeSupported("HWND"), kResultFalse);
    EXPECT_EQ(v->isPlatformTypeSupported(nullptr), kResultFalse);
    EXPECT_EQ(v->attached(reinterpret_cast<void*>(1), "HWND"), kResultFalse);
    EXPECT_EQ(p.plug->mGraphics, nullptr);
    p.plug->mHasEditor = 0;
    EXPECT_EQ(v->isPlatformTypeSupported(kX11), kResultFalse);
    v->release();
}

TEST(EditorView, AHostWithoutARunLoopGetsNoWindowAndNothingRegistered)
{
    Plugin p;
    host::Frame frame; // offers no run loop
    IPlugView* v = p.controller->createView(ViewType::kEditor);
    v->setFrame(&frame);
    EXPECT_EQ(v->attached(reinterpret_cast<void*>(1), kX11), kResultFalse);
    EXPECT_EQ(p.plug->mEditorView, nullptr);
    v->release();
}

TEST(EditorView, WithoutAViewShowingTheEditorResizeRequestsAndParameterMenusDoNothing)
{
    MenuHost handler; // outlives the object, which releases it at terminate
    Plugin p;
    p.controller->setComponentHandler(&handler);
    host::Frame frame;
    IPlugView* v = p.controller->createView(ViewType::kEditor);
    v->setFrame(&frame);
    p.plug->GUI_Create();
    p.plug->RequestEditorResize(1238, 726);
    p.plug->ShowHostParamMenu(5, 10, 10);
    EXPECT_TRUE(frame.resizes.empty());
    EXPECT_TRUE(handler.calls.empty());
    v->release();
}

TEST_F(EditorHost, ASecondViewIsRefusedWhileOneShowsTheEditorAndWorksOnceTheFirstIsGone)
{
    MenuHost handler; // outlives the object, which releases it at terminate
    Plugin p;
    p.controller->setComponentHandler(&handler);
    IPlugView* first = view(p);
    IPlugView* second = view(p);
    ASSERT_EQ(first->attached(asParent(window), kX11), kResultOk);
    EXPECT_EQ(second->attached(asParent(window), kX11), kResultFalse);
    pump();
    // The second view's removal and release leave the first's window open.
    EXPECT_EQ(second->removed(), kResultOk);
    second->release();
    EXPECT_EQ(registered(), 2u);
    EXPECT_EQ(desk.Children(window).size(), 1u);

    second = view(p);
    first->removed();
    first->release();
    EXPECT_EQ(p.plug->mViews.size(), 1u); // only the released view left the list
    ASSERT_EQ(second->attached(asParent(window), kX11), kResultOk);
    pump();
    p.plug->RequestEditorResize(991, 581);
    ASSERT_EQ(frame.resizes.size(), 1u);
    EXPECT_EQ(frame.resizes[0].view, second);
    p.plug->ShowHostParamMenu(3, 12, 34);
    EXPECT_EQ(handler.menuView, second);
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"createContextMenu(3)", "popup(12,34)"}));
    second->removed();
    second->release();
    EXPECT_EQ(registered(), 0u);
}

TEST_F(EditorHost, AViewReleasedWithoutRemovedClosesItsWindowAndUnregistersEverything)
{
    Plugin p;
    IPlugView* v = view(p);
    ASSERT_EQ(v->attached(asParent(window), kX11), kResultOk);
    pump();
    v->release();
    EXPECT_EQ(registered(), 0u);
    EXPECT_EQ(p.plug->mEditorView, nullptr);
    desk.Sync();
    EXPECT_TRUE(desk.Children(window).empty());
    // The editor stays with the object and opens again in a new view.
    IPlugView* again = view(p);
    EXPECT_EQ(again->attached(asParent(window), kX11), kResultOk);
    again->removed();
    again->release();
}

TEST_F(EditorHost, AnObjectReleasedByTheHostBeforeItsOpenViewLivesUntilTheViewGoes)
{
    IPlugView* v = nullptr;
    {
        Plugin p;
        v = view(p);
        ASSERT_EQ(v->attached(asParent(window), kX11), kResultOk);
        pump();
    } // the host lets go of the object: the view's reference keeps it
    pump();
    EXPECT_EQ(registered(), 2u);
    EXPECT_EQ(v->removed(), kResultOk);
    EXPECT_EQ(registered(), 0u);
    v->release(); // the object goes with its last reference
}

TEST_F(EditorHost, AGuiSizeChosenInTheEditorResizesTheWindowThroughTheHostsFrame)
{
    Plugin p;
    IPlugView* v = view(p);
    ASSERT_EQ(v->attached(asParent(window), kX11), kResultOk);
    pump();
    auto* view = static_cast<IPlugVST3View*>(v);
    Param_ApplyGuiEdit(p.plug->ArpEngine, Par::GuiScale, 1, 0);
    pump();
    ASSERT_EQ(frame.resizes.size(), 1u);
    EXPECT_EQ(frame.resizes[0].rect.getWidth(), 1238);
    EXPECT_EQ(frame.resizes[0].rect.getHeight(), 726);
    EXPECT_EQ(view->mResizeRequested, 0); // the host's onSize answered the request
    ViewRect size;
    v->getSize(&size);
    EXPECT_EQ(size.getWidth(), 1238);
    EXPECT_EQ(size.getHeight(), 726);
    desk.Sync();
    auto kids = desk.Children(window);
    ASSERT_EQ(kids.size(), 1u);
    EXPECT_EQ(kids[0].onRoot.W(), 1238);
    EXPECT_EQ(kids[0].onRoot.H(), 726);
    Param_ApplyGuiEdit(p.plug->ArpEngine, Par::GuiScale, 0, 0);
    v->removed();
    v->release();
}

TEST_F(EditorHost, ARightClickOnAControlWithAParameterOpensTheHostsMenuAndChangesNothing)
{
    struct ParamSpot : IControl
    {
        using IControl::IControl;
        int presses = 0;
        bool Draw(IGraphics*) override { return true; }
        void MouseDown(int32_t, int32_t, const MouseMods*) override { ++presses; }
    };
    MenuHost handler; // outlives the object, which releases it at terminate
    Plugin p;
    p.controller->setComponentHandler(&handler);
    IPlugView* v = view(p);
    ASSERT_EQ(v->attached(asParent(window), kX11), kResultOk);
    auto* spot =
        new ParamSpot(p.plug, PixelRect{100, 100, 200, 140}, p.plug->mGraphics, Par::Swing, 1, BlendSpec{});
    p.plug->mGraphics->AddControl(spot);
    pump();
    const double before = p.controller->getParamNormalized(Par::Swing);
    std::atomic<bool> done{false};
    std::thread user(
        [&]
        {
            XDesktop me;
            PixelRect editor;
            me.RootRect(desk.Children(window).at(0).id, &editor);
            me.ClickAt(editor.L + 150, editor.T + 120, 3);
            done = true;
        });
    loop.loop.RunUntil([&] { return done.load(); }, 5000);
    user.join();
    pump();
    EXPECT_EQ(handler.calls, (std::vector<std::string>{
                                 "createContextMenu(" + std::to_string(Par::Swing) + ")", "popup(150,120)"}));
    EXPECT_EQ(handler.menuView, v);
    EXPECT_EQ(spot->presses, 0);
    EXPECT_EQ(p.controller->getParamNormalized(Par::Swing), before);
    v->removed();
    v->release();
}
