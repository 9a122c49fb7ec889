/*
 * Checks that the main window matches its fixed design: every named control's parent, position,
 * size and text; the window's size, buttons, colours, font and icon; its pictures, tab order,
 * status bar, and tray icon with its menu. The Layout cases share one bench, built once for the
 * whole suite because they only read the window, while each WindowLook test builds a fresh bench
 * in SetUp.
 */
#include "WindowBench.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

namespace mz::test {
namespace {

struct ControlCase {
    const char* name;
    QRect geometry;
    QString text; // empty: no text to compare
};

class Layout : public testing::TestWithParam<ControlCase> {
protected:
    static void SetUpTestSuite() {
        // Built once and deleted in TearDownTestSuite, so every placement case sees the same
        // window.
        bench = new WindowBench;
        bench->Create();
    }
    static void TearDownTestSuite() {
        delete bench;
        bench = nullptr;
    }
    static WindowBench* bench;
};
WindowBench* Layout::bench = nullptr;

// Only labels, push buttons and the interval field have text to compare; any other control yields
// an empty string.
QString TextOf(const QWidget& control) {
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
        return button->text();
    }
    if (const auto* edit = qobject_cast<const TIntervalEdit*>(&control)) {
        return edit->text();
    }
    return {};
}

TEST_P(Layout, PlacesEachControl) {
    const ControlCase& c = GetParam();
    // findChild searches all descendants; the next check requires the control to be a direct child
    // of the window.
    const auto* control = bench->window->findChild<QWidget*>(QString::fromUtf8(c.name));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->parentWidget(), bench->window.get());
    // A label that has text must keep its position and height exactly, but its width may grow to
    // at least both its design width and its size hint.
    if (qobject_cast<const QLabel*>(control) != nullptr && !TextOf(*control).isEmpty()) {
        // A text label grows to its text when the desktop's substitute font is wider.
        EXPECT_EQ(control->pos(), c.geometry.topLeft());
        EXPECT_EQ(control->height(), c.geometry.height());
        EXPECT_GE(control->width(), c.geometry.width());
        EXPECT_GE(control->width(), control->sizeHint().width());
    } else {
        EXPECT_EQ(control->geometry(), c.geometry);
    }
    if (!c.text.isEmpty()) {
        EXPECT_EQ(TextOf(*control), c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Window, Layout,
    testing::Values(ControlCase{"Image1", {16, 16, 339, 59}, {}},
                    ControlCase{
                        "lbl1",
                        {8, 79, 150, 13},
                        QString::fromUtf8("Intervalo de cria\xC3\xA7\xC3\xA3o do arquivo:")},
                    ControlCase{"EdtMinutos", {8, 95, 57, 21}, "5"},
                    ControlCase{"lbl3", {71, 99, 42, 13}, "minuto(s)"},
                    ControlCase{"ImgOK", {119, 96, 24, 24}, {}},
                    ControlCase{"btnBtnSalvar", {196, 98, 80, 25}, "&Salvar"},
                    ControlCase{"btnBtnCancelar", {280, 98, 80, 25}, "&Cancelar"},
                    ControlCase{"statBar", {0, 133, 372, 19}, {}}),
    [](const testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

class WindowLook : public testing::Test {
protected:
    void SetUp() override { bench.Create(); }
    template <typename T> T& Child(const char* name) {
        auto* child = bench.window->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(child, nullptr) << name;
        return *child;
    }
    WindowBench bench;
};

TEST_F(WindowLook, FixedWhiteWindowWithoutMaximiseButton) {
    const TFrmInicio& window = *bench.window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Monitor Zelnor 1.0.0"));
    EXPECT_EQ(window.size(), QSize(372, 152));
    EXPECT_EQ(window.minimumSize(), QSize(372, 152));
    EXPECT_EQ(window.maximumSize(), QSize(372, 152));
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(window.autoFillBackground());
    EXPECT_EQ(window.font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(window.font().pointSize(), 8);
    EXPECT_FALSE(window.windowIcon().isNull());
}

TEST_F(WindowLook, PicturesAndButtonImages) {
    EXPECT_EQ(Child<QLabel>("Image1").pixmap().size(), QSize(339, 59));
    EXPECT_EQ(Child<QLabel>("ImgOK").pixmap().size(), QSize(24, 24));
    // isVisibleTo checks the mark against the window, so this holds even though the window was
    // never shown.
    EXPECT_FALSE(Child<QLabel>("ImgOK").isVisibleTo(bench.window.get()));
    for (const char* name : {"btnBtnSalvar", "btnBtnCancelar"}) {
        const auto& button = Child<QPushButton>(name);
        EXPECT_FALSE(button.icon().isNull()) << name;
        EXPECT_EQ(button.iconSize(), QSize(20, 20)) << name;
    }
}

TEST_F(WindowLook, TabOrderAndAccelerators) {
    std::vector<QString> order;
    const QWidget* first = &bench.window->EdtMinutos();
    const QWidget* w = first;
    // Walks the focus chain once around, starting at the field, and keeps each direct child that
    // takes tab focus, in the order each is first met.
    do {
        const QString name = w->objectName();
        if (w->parentWidget() == bench.window.get() && (w->focusPolicy() & Qt::TabFocus) &&
            std::find(order.begin(), order.end(), name) == order.end()) {
            order.push_back(name);
        }
        w = w->nextInFocusChain();
    } while (w != first);
    EXPECT_EQ(order, (std::vector<QString>{"EdtMinutos", "btnBtnSalvar", "btnBtnCancelar"}));
    // The marked letters Alt takes (the keys themselves: SaveCancel tests).
    EXPECT_EQ(Child<QPushButton>("btnBtnSalvar").text(), QStringLiteral("&Salvar"));
    EXPECT_EQ(Child<QPushButton>("btnBtnCancelar").text(), QStringLiteral("&Cancelar"));
}

TEST_F(WindowLook, StatusBarHasOnePanelWithTheSaveHint) {
    auto& bar = Child<QStatusBar>("statBar");
    EXPECT_FALSE(bar.isSizeGripEnabled());
    // Only direct child labels count, so labels nested deeper inside the bar are not taken for
    // panels.
    const auto panels = bar.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels.front()->text(),
              QString::fromUtf8("Salve a configura\xC3\xA7\xC3\xA3o para ativar o monitoramento."));
}

TEST_F(WindowLook, TrayIconWithTipAndTwoItemMenu) {
    auto& tray = Child<QSystemTrayIcon>("IconeTray");
    EXPECT_EQ(tray.toolTip(), QStringLiteral("Monitor Zelnor"));
    EXPECT_TRUE(tray.isVisible());
    const QList<QSize> sizes = tray.icon().availableSizes();
    // The tray icon must provide each of these four square sizes.
    for (const int size : {16, 32, 48, 128}) {
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    }
    const QMenu* menu = tray.contextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("TrayMenu"));
    const QList<QAction*> items = menu->actions();
    // Exactly two items, with nothing before or after them.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->objectName(), QStringLiteral("Configuraes1"));
    EXPECT_EQ(items[0]->text(), QString::fromUtf8("&Configura\xC3\xA7\xC3\xB5"
                                                  "es"));
    EXPECT_EQ(items[1]->objectName(), QStringLiteral("Fechar1"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("&Fechar"));
}

} // namespace
} // namespace mz::test
