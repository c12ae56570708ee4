/*
 * Tests the layout panel and the group box under no skin. The panel's border insets the children
 * and is painted only while shown. The group box computes its border, header, expand-button and
 * content rectangles from its border width and header font. It collapses to its header and back,
 * firing events, reacts to the mouse on its button and header, and takes colours from defaults,
 * its style or the active skin. The fixture selects no skin before and after each test, so a skin
 * chosen in one test cannot reach the next.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include "platform.rtl.exceptions.h"
#include "qevvcl.devexpress.groupbox.h"
#include "qevvcl.devexpress.layout.h"
#include "qevvcl.devexpress.lookandfeel.h"
#include "qt_test_app.h"

namespace {

using platform::ui::TRect;

class LayoutTest : public testing::Test {
protected:
  void SetUp() override {
    TestApplication();
    // An empty name selects no skin, which the colour fallback and skin lookup tests rely on as
    // their starting point.
    SelectSkin("");
  }
  void TearDown() override { SelectSkin(""); }
};

TEST_F(LayoutTest, TheBorderInsetsTheChildrenOnlyWhileShown) {
  TqevLayout layout;
  EXPECT_EQ(layout.size(), QSize(180, 90));
  auto* box = new QVBoxLayout(&layout);
  box->setContentsMargins(0, 0, 0, 0);
  auto* child = new QWidget;
  box->addWidget(child);
  // The width is set but the border is still off, so the client rect and the child still fill the
  // whole panel.
  layout.SetBorderWidth(5);
  layout.show();
  QApplication::processEvents();
  EXPECT_EQ(layout.ClientRect(), layout.rect());
  EXPECT_EQ(child->geometry(), layout.rect());

  layout.SetShowBorder(true);
  QApplication::processEvents();
  // With the 5-pixel border shown, each edge moves in by 5, so width and height both shrink by 10,
  // and the box layout follows the client rect.
  EXPECT_EQ(layout.ClientRect(), layout.rect().adjusted(5, 5, -5, -5));
  EXPECT_EQ(child->geometry(), layout.rect().adjusted(5, 5, -5, -5));
  EXPECT_EQ(layout.EffectiveBorderWidth(), 5);
}

TEST_F(LayoutTest, TheBorderIsPaintedOnlyWhileShown) {
  QWidget parent;
  parent.resize(200, 100);
  parent.setStyleSheet("background: white");
  auto* layout = new TqevLayout(&parent);
  layout->setGeometry(10, 10, 180, 80);
  layout->SetBorderWidth(5);
  layout->SetBorderColor(0x0000FF);  // red in the platform's BGR
  parent.show();
  // Grabbing the whole parent on every check makes each check see a fresh paint after the last
  // property change.
  auto pixelAt = [&](int x, int y) { return parent.grab().toImage().pixelColor(x, y); };
  // (12,12) is 2 pixels inside the panel's corner, where the 5-pixel border will go, yet it shows
  // the white background while the border is off.
  EXPECT_EQ(pixelAt(12, 12), QColor(Qt::white));
  layout->SetShowBorder(true);
  EXPECT_EQ(pixelAt(12, 12), QColor(Qt::red));
  // The panel starts at x=10, so a 5-pixel border covers x 10 to 14: x=14 is its last column and
  // x=15 the first white interior one.
  EXPECT_EQ(pixelAt(10 + 4, 50), QColor(Qt::red));
  EXPECT_EQ(pixelAt(10 + 5, 50), QColor(Qt::white));
}

// The group box with the header font's text height th.
struct GroupBoxFixture {
  GroupBoxFixture() {
    box.resize(200, 150);
    box.SetCaption("Beállítások");
    // th comes from the style's header font, the same font the header height in the rectangle
    // expectations is derived from.
    th = QFontMetrics(box.Style().HeaderFont()).height();
  }
  TqevGroupBox box;
  int th;
};

TEST_F(LayoutTest, GroupBoxRectangles) {
  GroupBoxFixture f;
  const int th = f.th;
  struct Row {
    const char* Name;
    int BorderWidth;
    bool Caption;
    bool Button;
    TExpandButtonPosition Position;
    TqevGroupBoxRects Expected;
  };
  // The header is th plus 4, and the expand button is a square of side h - 4, which is th again.
  const int h = th + 4;  // header height
  const int side = h - 4;
  // Rects are left, top, right, bottom with right and bottom exclusive, so a 200 by 150 box has
  // border {0,0,200,150}. With border width b, the header runs from b to 200-b and from b down to
  // b+h. Content starts one pixel below the header, and the button sits 2 pixels inside the
  // header. For example, with b=2 on the right, the button's right is 198-2=196 and its top 2+2=4.
  // With no caption, neither header nor button exists.
  const Row rows[] = {
      {"caption, border 1",
       1,
       true,
       false,
       epLeft,
       {{0, 0, 200, 150}, {1, 1, 199, 1 + h}, {}, {1, 2 + h, 199, 149}}},
      {"button left",
       1,
       true,
       true,
       epLeft,
       {{0, 0, 200, 150}, {1, 1, 199, 1 + h}, {3, 3, 3 + side, 3 + side}, {1, 2 + h, 199, 149}}},
      {"button right, border 2",
       2,
       true,
       true,
       epRight,
       {{0, 0, 200, 150}, {2, 2, 198, 2 + h}, {196 - side, 4, 196, 4 + side}, {2, 3 + h, 198, 148}}},
      {"no caption", 1, false, true, epLeft, {{0, 0, 200, 150}, {}, {}, {1, 1, 199, 149}}},
      {"no caption, no border", 0, false, false, epLeft, {{}, {}, {}, {0, 0, 200, 150}}},
  };
  // One box serves every row, so each row sets all inputs again instead of relying on the previous
  // row.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    f.box.Style().SetBorderWidth(row.BorderWidth);
    f.box.SetCaption(row.Caption ? "Beállítások" : "");
    f.box.ExpandButton().SetVisible(row.Button);
    f.box.ExpandButton().SetPosition(row.Position);
    const TqevGroupBoxRects& rects = f.box.Rects();
    EXPECT_EQ(rects.Border, row.Expected.Border);
    EXPECT_EQ(rects.Header, row.Expected.Header);
    EXPECT_EQ(rects.ExpandButton, row.Expected.ExpandButton);
    EXPECT_EQ(rects.Content, row.Expected.Content);
    // contentsRect is checked too, so the area Qt lays children into agrees with the computed
    // content rectangle.
    EXPECT_EQ(f.box.contentsRect(), row.Expected.Content.ToQRect());
  }
}

TEST_F(LayoutTest, GroupBoxCollapsesToItsHeaderAndGrowsBack) {
  GroupBoxFixture f;
  // Top alignment comes first because, as the loop below shows, client, left, right and custom
  // alignment keep the box open.
  f.box.SetAlign(alTop);
  int expands = 0;
  int collapses = 0;
  f.box.OnExpand = [&](TqevCustomGroupBox*) { ++expands; };
  f.box.OnCollapse = [&](TqevCustomGroupBox*) { ++collapses; };
  f.box.Collapse();
  EXPECT_FALSE(f.box.Expanded());
  // Collapsed, the box is its header height th + 4 plus the 1-pixel border above and below, while
  // ExpandedSize keeps 150 for growing back.
  EXPECT_EQ(f.box.height(), f.th + 4 + 2);
  EXPECT_EQ(f.box.ExpandedSize(), 150);
  const TqevGroupBoxRects& rects = f.box.Rects();
  EXPECT_TRUE(rects.Content.IsEmpty());
  // With no content, the border hugs the header, one pixel larger on every side.
  EXPECT_EQ(rects.Border, rects.Header.Inflated(1, 1));
  f.box.Expand();
  EXPECT_EQ(f.box.height(), 150);
  EXPECT_EQ(collapses, 1);
  EXPECT_EQ(expands, 1);

  // Aligned to the client area, or without a caption, it stays open.
  for (TAlign align : {alClient, alLeft, alRight, alCustom}) {
    f.box.SetAlign(align);
    f.box.Collapse();
    EXPECT_TRUE(f.box.Expanded());
  }
  f.box.SetAlign(alTop);
  f.box.SetCaption("");
  f.box.Collapse();
  EXPECT_TRUE(f.box.Expanded());
  // Still 1: the ignored collapses fired no OnCollapse.
  EXPECT_EQ(collapses, 1);
}

// A move without buttons, sent straight to the widget: the test cursor may already stand there.
void MoveMouse(QWidget* AWidget, QPoint APoint) {
  QMouseEvent move(QEvent::MouseMove, APoint, AWidget->mapToGlobal(APoint), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(AWidget, &move);
}

TEST_F(LayoutTest, GroupBoxMouse) {
  GroupBoxFixture f;
  f.box.ExpandButton().SetVisible(true);
  f.box.show();
  // The button's centre, and a point at x=150 on the header's middle line, give one point on the
  // button and one on the header away from it.
  const QPoint button = f.box.Rects().ExpandButton.ToQRect().center();
  const QPoint header(150, f.box.Rects().Header.ToQRect().center().y());
  MoveMouse(&f.box, button);
  // Hot tracking follows plain moves, which is why MoveMouse sends no button.
  EXPECT_TRUE(f.box.ExpandButtonHot());
  MoveMouse(&f.box, header);
  EXPECT_FALSE(f.box.ExpandButtonHot());
  // A click on the button toggles the box, here collapsing it; a single click elsewhere on the
  // header changes nothing.
  QTest::mouseClick(&f.box, Qt::LeftButton, {}, button);
  EXPECT_FALSE(f.box.Expanded());
  QTest::mouseClick(&f.box, Qt::LeftButton, {}, header);
  EXPECT_FALSE(f.box.Expanded());
  // A double click on the header opens the box again.
  QTest::mouseDClick(&f.box, Qt::LeftButton, {}, header);
  EXPECT_TRUE(f.box.Expanded());
  f.box.SetExpandOnDblClick(false);
  // With double-click expansion off, a header double click leaves the box as it is.
  QTest::mouseDClick(&f.box, Qt::LeftButton, {}, header);
  EXPECT_TRUE(f.box.Expanded());
  f.box.setEnabled(false);
  // Disabled, the box ignores clicks even on its button.
  QTest::mouseClick(&f.box, Qt::LeftButton, {}, button);
  EXPECT_TRUE(f.box.Expanded());
}

TEST_F(LayoutTest, GroupBoxColoursFallBackToTheDefaultsOrTheSkin) {
  GroupBoxFixture f;
  // With no skin and no style colours, border and header use these fixed greys, and the content
  // uses the application palette's button colour.
  EXPECT_EQ(f.box.BorderColorInUse(), QColor(0xBD, 0xBD, 0xBD));
  EXPECT_EQ(f.box.HeaderColorInUse(), QColor(0xE7, 0xE7, 0xE7));
  EXPECT_EQ(f.box.ContentColorInUse(), QApplication::palette().color(QPalette::Button));
  // The style colour is in the platform's BGR order, but 0x00FF00 is green either way, so the
  // expected QColor reads the same.
  f.box.Style().SetHeaderColor(0x00FF00);
  EXPECT_EQ(f.box.HeaderColorInUse(), QColor(0, 0xFF, 0));
  // The disabled style is another one.
  f.box.setEnabled(false);
  EXPECT_EQ(f.box.HeaderColorInUse(), QColor(0xE7, 0xE7, 0xE7));
  f.box.setEnabled(true);

  // Once a skin is active, the colours come from its named colours and elements instead of the
  // defaults.
  ASSERT_TRUE(SelectSkin("TheBezier"));
  platform::ui::Skin& skin = TqevLookAndFeelUtils::PainterInfo();
  EXPECT_EQ(f.box.BorderColorInUse().rgb(), skin.Color("ContainerBorderColor")->rgb());
  EXPECT_EQ(f.box.HeaderColorInUse().rgb(),
            skin.Color("InactiveColor")->rgb());  // the skin has several palettes
  EXPECT_EQ(f.box.HeaderTextColorInUse().rgb(),
            skin.Element("Common", "GroupPanelCaptionTop")->TextColor.rgb());
}

TEST_F(LayoutTest, SkinLookups) {
  EXPECT_FALSE(TqevLookAndFeelUtils::IsSkinActive());
  // Without a skin, a name lookup throws rather than returning clNone.
  try {
    TqevLookAndFeelUtils::GetSkinColor(std::string("InactiveColor"));
    FAIL();
  } catch (const platform::rtl::Exception& e) {
    EXPECT_STREQ(e.what(), "Skin not set");
  }
  // A skin name that is not yet registered cannot be selected.
  EXPECT_FALSE(SelectSkin("qevSkinTheBezier"));
  TdxSkinqevSkinTheBezierPainter::Register();
  ASSERT_TRUE(SelectSkin("qevSkinTheBezier", "Gloom Gloom"));
  // Unregistering after selection leaves the selected skin active, as the next line expects.
  TdxSkinqevSkinTheBezierPainter::Unregister();
  EXPECT_TRUE(TqevLookAndFeelUtils::IsSkinActive());
  // Once a skin is active, unknown names give clNone, while an out-of-range index throws.
  EXPECT_EQ(TqevLookAndFeelUtils::GetSkinColor(std::string("NoSuchColor")), platform::ui::clNone);
  EXPECT_EQ(TqevLookAndFeelUtils::GetSkinColorPaletteColor("NoSuchColor"), platform::ui::clNone);
  EXPECT_NE(TqevLookAndFeelUtils::GetSkinColorPaletteColor("Accent Paint"), platform::ui::clNone);
  EXPECT_THROW(TqevLookAndFeelUtils::GetSkinColor(999), platform::rtl::EArgumentOutOfRangeException);

  // An added colour joins the lookup by name; a second add under the same name throws instead of
  // replacing it.
  TqevLookAndFeelUtils::AddColor("Saját", 0x123456);
  EXPECT_EQ(TqevLookAndFeelUtils::GetSkinColor(std::string("Saját")), 0x123456);
  try {
    TqevLookAndFeelUtils::AddColor("Saját", 0);
    FAIL();
  } catch (const platform::rtl::Exception& e) {
    EXPECT_STREQ(e.what(), "Color name \"Saját\" already exists!");
  }
  try {
    // A property that exists but holds no colour throws when read as one.
    TqevLookAndFeelUtils::GetSkinPropertyColor("Common", "HeaderHeight");
    FAIL();
  } catch (const platform::rtl::Exception& e) {
    EXPECT_STREQ(e.what(), "Property is not color");
  }
  TqevLookAndFeelUtils::SetSkinPropertyColor("Common", "ContentColor", 0x00FF00);
  EXPECT_EQ(TqevLookAndFeelUtils::GetSkinPropertyColor("Common", "ContentColor"), 0x00FF00);
  // The application takes the skin's palette.
  EXPECT_EQ(QApplication::palette().color(QPalette::Window),
            platform::ui::ColorFromTColor(TqevLookAndFeelUtils::GetSkinColorPaletteColor("Paint")));
}

}  // namespace
