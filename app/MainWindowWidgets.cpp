#include "MainWindowWidgets.h"

#include <QAbstractScrollArea>
#include <QFrame>

#include "ExternalContract.h"
#include "ProgressDisplay.h"
#include "Twips.h"

namespace tallistro {

namespace {

QFont ArialBold(double points) {
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPointSizeF(points);
    return font;
}

QPushButton* MakeButton(QWidget& parent, const char* name, const char* caption, QRect twips) {
    auto* button = new QPushButton(QString::fromUtf8(caption), &parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setGeometry(twips);
    button->setFont(ArialBold(11.25));
    return button;
}

FixedRowListView* MakeList(QWidget& parent, const char* name, const char* tooltip, QRect twips) {
    auto* list = new FixedRowListView(&parent);
    list->setObjectName(QString::fromUtf8(name));
    list->setGeometry(twips);
    list->setFont(ArialBold(9));
    list->setToolTip(QString::fromUtf8(tooltip));
    // A one-column report: a header over the column, rows of one height, no grid and no row
    // numbers; the view's work follows the rows in sight, not the rows in the list.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

// At fractional display scales (125 %, 150 %) a scroll area's own children (viewport, header,
// scroll bars) are rounded to whole device pixels and cover parts of the one-pixel frame it
// draws around them, so a list would lose its right or top border. The frame is therefore
// drawn by a plain frame behind the list, in the list's place, and the list sits frameless
// inside it: nothing the list paints can reach the frame's pixels. The frame's object name is
// the list's with "Frame" added.
void DrawFrameBehind(QWidget& parent, QAbstractScrollArea& list) {
    auto* frame = new QFrame(&parent);
    frame->setObjectName(list.objectName() + QString::fromUtf8(contract::ObjectName::kFrameSuffix));
    // A plain box's line is as wide as one logical pixel at every scale; the style's own
    // panel frame is a one-device-pixel line that can fall between whole pixels and vanish.
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
    QPalette outline = frame->palette();
    outline.setColor(QPalette::WindowText, parent.palette().color(QPalette::Window).darker(130));
    frame->setPalette(outline);
    frame->setGeometry(list.geometry());
    frame->lower();
    const int width = list.frameWidth();
    list.setFrameShape(QFrame::NoFrame);
    list.setGeometry(list.geometry().adjusted(width, width, -width, -width));
}

QGroupBox* MakeGroup(QWidget& parent, const char* name, const char* caption, QRect twips) {
    auto* group = new QGroupBox(QString::fromUtf8(caption), &parent);
    group->setObjectName(QString::fromUtf8(name));
    group->setGeometry(twips);
    return group;
}

QComboBox* MakePickList(QWidget& parent, const char* name, QRect twips) {
    auto* list = new QComboBox(&parent);
    list->setObjectName(QString::fromUtf8(name));
    list->setGeometry(twips);
    list->setEditable(false);
    return list;
}

namespace Name = contract::ObjectName;

}  // namespace

QList<QPushButton*> MainWindowWidgets::Buttons() const {
    return {help,  addFiles, addFolder,       clearInputs,     loadSamples,
            start, saveText, saveSpreadsheet, copyToClipboard, clearResults};
}

MainWindowWidgets BuildMainWindowWidgets(QWidget& window) {
    window.setFixedSize(TwipsToPixels(8040), TwipsToPixels(9675));
    window.setFont(ArialBold(9));
    QPalette white = window.palette();
    white.setColor(QPalette::Window, Qt::white);
    window.setPalette(white);
    window.setAutoFillBackground(true);

    MainWindowWidgets w{};
    w.help = MakeButton(window, Name::kHelp, "Help", TwipsRect(120, 120, 7800, 405));
    w.inputList =
        MakeList(window, Name::kInputList,
                 "Drag and drop files here. Double-click item to remove it. Move | line to right "
                 "and out of window to reveal full names.",
                 TwipsRect(120, 630, 7800, 1815));
    DrawFrameBehind(window, *w.inputList);
    w.addFiles = MakeButton(window, Name::kAddFiles, "Add Text / HTML File(s)",
                            TwipsRect(120, 2530, 3840, 405));
    w.addFolder = MakeButton(window, Name::kAddFolder, "Add All File(s) In Folder",
                             TwipsRect(4080, 2530, 3840, 405));
    w.clearInputs =
        MakeButton(window, Name::kClearInputs, "Clear List", TwipsRect(120, 3040, 3840, 405));
    w.loadSamples = MakeButton(window, Name::kLoadSamples, "Load Sample/Example Files",
                               TwipsRect(4080, 3040, 3840, 405));
    w.options =
        MakeGroup(window, Name::kOptions, "Extraction Options", TwipsRect(120, 3480, 7800, 1665));
    w.mode = MakePickList(*w.options, Name::kMode, TwipsRect(240, 300, 7335, 345));
    w.aboveGroup = MakeGroup(*w.options, Name::kAboveGroup, "X", TwipsRect(240, 675, 3600, 810));
    w.linesAbove = MakePickList(*w.aboveGroup, Name::kLinesAbove, TwipsRect(240, 300, 3120, 345));
    w.belowGroup = MakeGroup(*w.options, Name::kBelowGroup, "Y", TwipsRect(3960, 675, 3600, 810));
    w.linesBelow = MakePickList(*w.belowGroup, Name::kLinesBelow, TwipsRect(240, 300, 3120, 345));
    w.start = MakeButton(window, Name::kStart, "Start Extracting", TwipsRect(120, 5260, 7800, 405));

    w.progress = new QProgressBar(&window);
    w.progress->setObjectName(QString::fromUtf8(Name::kProgress));
    w.progress->setGeometry(TwipsRect(120, 5780, 7800, 405));
    w.progress->setRange(0, 100);
    w.progress->setValue(0);
    w.progress->setTextVisible(true);
    w.progress->setAlignment(Qt::AlignCenter);
    w.progress->setFormat(QString::fromUtf8(kIdleProgressText));

    w.resultList =
        MakeList(window, Name::kResultList,
                 "Double-click item to remove it. Move | line to right and out of window to "
                 "reveal full names.",
                 TwipsRect(120, 6300, 7800, 2295));
    DrawFrameBehind(window, *w.resultList);
    w.saveText = MakeButton(window, Name::kSaveText, "Save Results As Text File",
                            TwipsRect(120, 8670, 3840, 405));
    w.saveSpreadsheet = MakeButton(window, Name::kSaveSpreadsheet, "Save Results As Excel File",
                                   TwipsRect(4080, 8670, 3840, 405));
    w.copyToClipboard = MakeButton(window, Name::kCopyToClipboard, "Copy Results To Clipboard",
                                   TwipsRect(120, 9165, 3840, 405));
    w.clearResults =
        MakeButton(window, Name::kClearResults, "Clear List", TwipsRect(4080, 9165, 3840, 405));
    return w;
}

}  // namespace tallistro
