#pragma once

#include "platform/windowing/Form.h"

#include <QString>
#include <cstdint>
#include <filesystem>
#include <vector>

class QAction;
class QFileSystemWatcher;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QSocketNotifier;

namespace platform {
class Descriptor;
}

namespace windowing {
class ListBox;
}

// The main window: the slot list, the three buttons beside it and the menu bar.
// It lives until the program ends: every way of closing it asks the exit question,
// and OK ends the program.
//
// The client area below the menu bar is held at 6000 x 2985 twips. Qt's menu bar
// and the desktop's frame are not the sizes the window was designed with, so the
// area the controls sit in is held, not the outer size.
class Form3 : public windowing::Form
{
    Q_OBJECT

public:
    // Builds the window; nothing is read until it is shown (Form_Load).
    Form3();

    // The row of an unset slot: the slot number, two blanks, 未設定.
    static QString UnsetLabel(std::int16_t slot);

    // Rebuilds the slot list whole from the slot store: ten rows, row n showing
    // slot n. Afterwards no row is selected; the focus stays where it was.
    void ListRenewal();

    // What each row keeps of its slot beside its text, so that its state can be
    // judged again without reading the store: the Drive and Folder values and
    // the [Volumes] values as read by the last rebuild, and the state word
    // ("live", ...) last shown.
    static constexpr int LetterRole = Qt::UserRole;
    static constexpr int FolderRole = Qt::UserRole + 1;
    static constexpr int StateRole = Qt::UserRole + 2;
    static constexpr int VolumeRole = Qt::UserRole + 3;
    static constexpr int InsideRole = Qt::UserRole + 4;

    // Gives every row the icon and the tooltip of its slot's state, judged from
    // the values the row keeps and the drives folder as it is now. Runs after
    // every rebuild and whenever the drives folder changes while the window is open,
    // once more after the window's first paint when Wine prefixes are set, for their lines,
    // and when a follower whose slots are shown as waiting ends.
    void ShowSlotStates();

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void mnuexplorer_Click();
    void mnuend_Click();
    void mnuabout_Click();

protected:
    void Form_Load() override;
    void Form_Unload(std::int16_t &Cancel) override;
    void Form_Resize();

    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildMenu();
    void buildControls(QWidget *clientArea);
    float menuBarHeight() const;
    void showSlotStates(const std::vector<std::filesystem::path> &prefixes);
    void watchDrivesFolder();
    // Shows the slot states again when the follower behind `follower` (its
    // process's descriptor, when valid) ends, whatever ends it.
    void watchFollower(platform::Descriptor follower);

    QMenuBar *menuBar_;
    QMenu *mnufile;
    QAction *mnuexplorer;
    QAction *bar1;
    QAction *mnuend;
    QMenu *mnuhelp;
    QAction *mnuhelp1;
    QAction *bar3;
    QAction *mnuabout;

    windowing::ListBox *List1;
    QPushButton *Command1;
    QPushButton *Command2;
    QPushButton *Command3;
    QLabel *Label1;

    // Made with the first watch: until the drives folder exists there is
    // nothing to watch, and Qt's watcher code need not be loaded for it.
    QFileSystemWatcher *drivesWatcher_ = nullptr;
    // While a follower waits for slots the rows show as waiting.
    QSocketNotifier *followerEnd_ = nullptr;

    // The tooltips' lines for Wine prefixes read the store's options, which on a
    // large store without them means reading it to its end: the window shows
    // itself first, and those lines follow its first paint.
    bool painted_ = false;
};
