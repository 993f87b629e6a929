/*
 * Follows an icon key through three steps: the resource name built from it, whether that resource
 * exists, and the feature icon used when it does not. The first test compares names and paths,
 * while the second paints icons and compares pixels, so a fallback shows up as equality with the
 * picture of "server".
 */
#include "TolvaneKit/components/rail/MachineDisplayIcon.h"
#include "TolvaneKit/models/machines/MachineIconCatalog.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

using namespace tolvane;

namespace {

// The fill is needed before painting because a new QImage has uninitialised pixels, and two
// renderings could then differ outside the drawing.
QImage machineIconImage(const QString& key)
{
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    MachineDisplayIcon::paint(painter, QRectF(0, 0, 24, 24), key, Qt::black);
    return image;
}

} // namespace

TEST(MachineDisplayIcon, KeysFindTheirPickerDrawingInCamelCase)
{
    const QString picker = QStringLiteral(":/tolvane/machine-icons/MachinePicker.xcassets/");
    EXPECT_EQ(MachineDisplayIcon::templateResource("mac-mini"), picker + "MachinePickerMacMini.imageset/icon.svg");
    EXPECT_EQ(MachineDisplayIcon::templateResource("raspberry-pi"), picker + "MachinePickerRaspberryPi.imageset/icon.svg");
    EXPECT_EQ(MachineDisplayIcon::templateResource("imac"), picker + "MachinePickerImac.imageset/icon.svg");
    EXPECT_EQ(MachineDisplayIcon::templateResource("MAC-MINI"), MachineDisplayIcon::templateResource("mac-mini"));
    // The empty part between the two dashes adds nothing, so "a--b" ends in "AB"; an empty key
    // leaves the bare prefix.
    EXPECT_EQ(MachineDisplayIcon::templateResource("a--b"), picker + "MachinePickerAB.imageset/icon.svg");
    EXPECT_EQ(MachineDisplayIcon::templateResource(""), picker + "MachinePicker.imageset/icon.svg");
    EXPECT_EQ(MachineDisplayIcon::templateResource("windows"),
              ":/tolvane/machine-icons/FeatureIcons.xcassets/FeatureWindowsLogo.imageset/windows.svg");
    // "Windows" is not the Windows key: it looks for a picker drawing, finds none.
    EXPECT_EQ(MachineDisplayIcon::templateResource("Windows"), picker + "MachinePickerWindows.imageset/icon.svg");
    EXPECT_TRUE(MachineDisplayIcon::templatePath("Windows").isEmpty());
    // The fallback is case-sensitive too: "Windows" gets the server feature, "windows" its own.
    EXPECT_EQ(MachineDisplayIcon::fallbackFeature("Windows"), "machine-server");
    EXPECT_EQ(MachineDisplayIcon::fallbackFeature("mac"), "machine-mac");
    EXPECT_EQ(MachineDisplayIcon::fallbackFeature("windows"), "machine-windows");
    EXPECT_EQ(MachineDisplayIcon::fallbackFeature(""), "machine-server");
}

TEST(MachineDisplayIcon, EveryCatalogueKeyHasItsOwnDrawingAndOthersFallBackToTheServer)
{
    for (const MachineIconChoice& choice : MachineIconCatalog::choices())
        EXPECT_FALSE(MachineDisplayIcon::templatePath(choice.id).isEmpty()) << choice.id.toStdString();
    EXPECT_EQ(machineIconImage("no-such-key"), machineIconImage("server"));
    EXPECT_EQ(machineIconImage("Windows"), machineIconImage("server"));
    // These inequalities keep the equalities above meaningful, which would also hold if every key
    // painted the same picture or nothing.
    EXPECT_NE(machineIconImage("windows"), machineIconImage("server"));
    EXPECT_NE(machineIconImage("linux"), machineIconImage("server"));
    MachineDisplayIcon icon("mac-mini", 25);
    EXPECT_EQ(icon.sizeHint(), QSize(25, 25));
    EXPECT_TRUE(icon.accessibleName().isEmpty()) << "decorative";
}
