#pragma once
// The controls of the main window, placed as its fixed layout says. Owned by the window
// through Qt parenting; this struct only names them. Every control's objectName is its old
// name in the layout (PushButton3, ListView1, ...; see contract::ObjectName), which style
// sheets select and tests use to find it.

#include <QComboBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include "FixedRowListView.h"

namespace tallistro {

struct MainWindowWidgets {
    QPushButton* help;             // PushButton4
    FixedRowListView* inputList;   // ListView1
    QPushButton* addFiles;         // PushButton6
    QPushButton* addFolder;        // PushButton1
    QPushButton* clearInputs;      // PushButton7
    QPushButton* loadSamples;      // PushButton8
    QGroupBox* options;            // Frame1
    QComboBox* mode;               // Combo1
    QGroupBox* aboveGroup;         // Frame3
    QComboBox* linesAbove;         // Combo2
    QGroupBox* belowGroup;         // Frame4
    QComboBox* linesBelow;         // Combo3
    QPushButton* start;            // PushButton3
    QProgressBar* progress;        // ProgressBar1
    FixedRowListView* resultList;  // ListView2
    QPushButton* saveText;         // PushButton2
    QPushButton* saveSpreadsheet;  // PushButton12
    QPushButton* copyToClipboard;  // PushButton18
    QPushButton* clearResults;     // PushButton9

    QList<QPushButton*> Buttons() const;
};

// Creates every control as a child of window and sizes the window.
MainWindowWidgets BuildMainWindowWidgets(QWidget& window);

}  // namespace tallistro
