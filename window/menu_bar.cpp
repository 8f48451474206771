/*
 * Builds the main window's menus and ties each item to a command of the form or the window.
 * BuildMenuBar adds the menus one by one through small helpers, then gives captions their access
 * keys in a single pass that finds items by object name, so it has to run after everything has
 * been added. Items that mirror a setting are kept in step with the form, by its signals or when
 * their menu is about to open. The handlers hold references to the form and the window, which
 * therefore have to live as long as the menus.
 */
#include "menu_bar.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <vector>

#include "frm_od.h"
#include "main_window.h"
#include "window_texts.h"
#include "core/text/decimal_text.h"

namespace corvane {
namespace {

// One plain command as a table row. An empty Shortcut means the item has none.
struct MenuItem {
  const char* Name;     // the action's object name
  const char* Caption;
  QKeySequence Shortcut;
  std::function<void()> Run;
};

// The menu is the context of the connection, so the handler goes when the menu does. The action is
// returned for callers that enable or disable it later.
QAction* AddItem(QMenu* menu, const MenuItem& item) {
  QAction* action = menu->addAction(QString::fromUtf8(item.Caption));
  action->setObjectName(QString::fromUtf8(item.Name));
  action->setShortcut(item.Shortcut);
  QObject::connect(action, &QAction::triggered, menu, item.Run);
  return action;
}

// The access key of each menu item, by the action's object name, shown in
// the Japanese way after the caption: 「OD行列ファイルを開く(&O)…」.
constexpr struct {
  const char* Name;
  // A key has to be unique only within its own menu: S serves both actSaveResult and actStart,
  // which sit in different menus.
  char Key;
} kAccessKeys[] = {
    {"actReadODFile", 'O'},   {"actReadGroupDefFile", 'G'}, {"actCloseGroupDefFile", 'C'}, {"mnuRecentFiles", 'R'},
    {"actSaveResult", 'S'},   {"actEnd", 'X'},              {"actStart", 'S'},              {"actODTable", 'T'},
    {"actODTableOwnZone", 'I'}, {"actODTableOthers", 'O'},  {"actEachArea", 'E'},           {"actCompareBase", 'B'},
    {"actFindZones", 'F'},    {"actLastResult", 'R'},       {"actHelp", 'H'},               {"actAbout", 'A'},
    {"actSaveRecipe", 'K'},   {"actOpenRecipe", 'L'},       {"mnuDecimals", 'D'},          {"actDecimals0", '0'},
    {"actDecimals1", '1'},    {"actDecimals2", '2'},        {"actDecimals3", '3'},          {"actDecimals4", '4'},
    {"actDecimals5", '5'},    {"actDecimals6", '6'},
    {"actReadZoneFile", 'M'}, {"actMap", 'M'},            {"actReadSettings", 'I'},
};

// The mark goes before a closing ellipsis, so that the caption still ends with it: 「開く…」 with O
// becomes 「開く(&O)…」, and a caption without one simply gets the mark at its end.
QString WithAccessKey(const QString& caption, char key) {
  const QString mark = QStringLiteral("(&%1)").arg(QChar::fromLatin1(key));
  if (caption.endsWith(u'…')) return caption.chopped(1) + mark + u'…';
  return caption + mark;
}

void AddAccessKeys(QMenuBar* bar) {
  for (const auto& entry : kAccessKeys) {
    const QString name = QString::fromUtf8(entry.Name);
    QAction* action = bar->findChild<QAction*>(name);
    // A submenu's object name is on the QMenu, not on the action that shows it, so a name not
    // found among the actions is looked up among the menus.
    if (action == nullptr) {
      if (auto* menu = bar->findChild<QMenu*>(name)) action = menu->menuAction();
    }
    // A caption that already has an ampersand keeps its own key, and a name found nowhere is
    // passed over.
    if (action != nullptr && !action->text().contains(u'&')) action->setText(WithAccessKey(action->text(), entry.Key));
  }
}

QMenu* AddMenu(QMenuBar* bar, const char* name, const char* caption) {
  QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
  menu->setObjectName(QString::fromUtf8(name));
  return menu;
}

// The 集計 menu: every command that makes a report, in menu order. A new
// report command adds its row here.
std::vector<MenuItem> ReportItems(FrmOD& form) {
  // The handlers outlive this call. They refer to the form itself, not to the parameter, so they
  // stay valid as long as the form does.
  return {
      {"actStart", window_texts::kMenuStart, QKeySequence(Qt::Key_F5), [&form] { form.StartCommand(); }},
      {"actODTable", window_texts::kMenuODTable, QKeySequence(Qt::Key_F6), [&form] { form.ODTableCommand(); }},
  };
}

// 小数の扱い: whole numbers or 1 … 6 decimals kept, one of them checked,
// following the form's setting wherever it changes.
void AddDecimalsChoice(QMenu* menu, FrmOD& form) {
  QMenu* decimals = menu->addMenu(QString::fromUtf8(window_texts::kMenuDecimals));
  decimals->setObjectName(QStringLiteral("mnuDecimals"));
  auto* choice = new QActionGroup(decimals);
  // Actions join the group in the order of n, so the position in the group equals the number of
  // decimals; the DecimalsChanged handler below depends on this.
  for (int n = 0; n <= kMaxDecimals; ++n) {
    QAction* action = decimals->addAction(n == 0 ? QString::fromUtf8(window_texts::kMenuWholeNumbers)
                                                 : QString::fromUtf8(window_texts::kMenuKeepDecimals).arg(n));
    action->setObjectName(QStringLiteral("actDecimals%1").arg(n));
    action->setCheckable(true);
    action->setChecked(form.Decimals() == n);
    choice->addAction(action);
    // triggered comes only from the user's choice, not from setChecked(), so the update below does
    // not call SetDecimals again.
    QObject::connect(action, &QAction::triggered, decimals, [&form, n] { form.SetDecimals(n); });
  }
  QObject::connect(&form, &FrmOD::DecimalsChanged, decimals, [choice](int n) {
    // The group is exclusive by default, so checking one action unchecks the one before. A number
    // outside 0 to kMaxDecimals changes nothing.
    if (n >= 0 && n < choice->actions().size()) choice->actions()[n]->setChecked(true);
  });
}

// The OD table's switches as checkable items: each shows the form's state
// and sets it, which the form keeps while the window lives.
void AddTableSwitches(QMenu* menu, FrmOD& form) {
  const struct {
    const char* Name;
    const char* Caption;
    // A pointer to member lets one loop serve both switches.
    bool ODTableSwitches::*Switch;
  } switches[] = {
      {"actODTableOwnZone", window_texts::kMenuODTableOwnZone, &ODTableSwitches::OwnZoneFlows},
      {"actODTableOthers", window_texts::kMenuODTableOthers, &ODTableSwitches::Others},
  };
  for (const auto& s : switches) {
    QAction* action = menu->addAction(QString::fromUtf8(s.Caption));
    action->setObjectName(QString::fromUtf8(s.Name));
    action->setCheckable(true);
    action->setChecked(form.TableSwitches().*s.Switch);
    // Copied out because the handlers run long after the local table is gone.
    const auto flag = s.Switch;
    QObject::connect(action, &QAction::toggled, menu, [&form, flag](bool on) {
      // The whole set is read, one flag changed and the set written back, so the other switch
      // keeps its value.
      ODTableSwitches table = form.TableSwitches();
      table.*flag = on;
      form.SetTableSwitches(table);
    });
    // A recipe opened may have set the switch since.
    QObject::connect(menu, &QMenu::aboutToShow, action, [action, &form, flag] { action->setChecked(form.TableSwitches().*flag); });
  }
}

// The recent files of both kinds, each read as the kind it was read as;
// the menu is disabled while there are none.
void FillRecentFiles(QMenu* menu, FrmOD& form) {
  // Clearing deletes the old actions along with their connections, so the menu can be filled again
  // each time File opens without items or handlers piling up.
  menu->clear();
  const struct {
    FileKind Kind;
    const char* Heading;
    const char* Prefix;  // of the actions' object names
  } kinds[] = {{FileKind::ODMatrix, window_texts::kRecentODFiles, "actRecentOD"},
               {FileKind::GroupDef, window_texts::kRecentGroupDefFiles, "actRecentGroupDef"},
               {FileKind::Recipe, window_texts::kRecentRecipes, "actRecentRecipe"},
               {FileKind::Zones, window_texts::kRecentZoneFiles, "actRecentZones"}};
  const QFontMetrics metrics(menu->font());
  for (const auto& kind : kinds) {
    const QStringList files = form.History().RecentFiles(kind.Kind);
    // A kind without files gets no heading either, so isEmpty() at the end really means that there
    // are no recent files.
    if (files.isEmpty()) continue;
    menu->addSection(QString::fromUtf8(kind.Heading));
    for (qsizetype i = 0; i < files.size(); ++i) {
      const QString path = files[i];
      // Numbers start again at 1 under each heading. Long paths are shortened in the middle to 480
      // pixels, which leaves both the start of the path and the file name readable; the tooltip
      // has the full path.
      QAction* action = menu->addAction(QStringLiteral("&%1 ").arg(i + 1) +
                                        metrics.elidedText(QDir::toNativeSeparators(path), Qt::ElideMiddle, 480));
      // Object names count from 0 while captions count from 1: the item numbered 1 under the OD
      // heading is actRecentOD0.
      action->setObjectName(QString::fromUtf8(kind.Prefix) + QString::number(i));
      action->setToolTip(path);
      const FileKind fileKind = kind.Kind;
      // Path and kind are captured by value, since the list they come from ends with this loop.
      QObject::connect(action, &QAction::triggered, menu,
                       [&form, path, fileKind] { (void)form.ReadRecentFile(fileKind, path); });
    }
  }
  // A QMenu does not show its actions' tooltips unless told to.
  menu->setToolTipsVisible(true);
  menu->setEnabled(!menu->isEmpty());
}

}  // namespace

// The window's form has to exist already and contain the check box chkEachArea, which is looked up
// by name and used directly.
void BuildMenuBar(MainWindow& window) {
  FrmOD& form = window.Form();
  QMenuBar* bar = window.menuBar();

  QMenu* file = AddMenu(bar, "mnuFile", window_texts::kMenuFile);
  AddItem(file, {"actReadODFile", window_texts::kMenuReadODFile, QKeySequence(Qt::CTRL | Qt::Key_O),
                 [&form] { form.ReadODFileCommand(); }});
  AddItem(file, {"actReadGroupDefFile", window_texts::kMenuReadGroupDefFile, QKeySequence(Qt::CTRL | Qt::Key_G),
                 [&form] { form.ReadGroupDefFileCommand(); }});
  QAction* readSettings = AddItem(file, {"actReadSettings", window_texts::kMenuReadSettings, QKeySequence(),
                                         [&form] { form.ReadSettingsCommand(); }});
  // Disabled at first and decided anew each time File is about to open, so the form does not have
  // to signal when the answer changes. The item for closing the group file works the same way.
  readSettings->setEnabled(false);
  QObject::connect(file, &QMenu::aboutToShow, readSettings, [readSettings, &form] { readSettings->setEnabled(form.ReadSettingsApply()); });
  QAction* closeGroups = AddItem(file, {"actCloseGroupDefFile", window_texts::kMenuCloseGroupDefFile, QKeySequence(),
                                        [&form] { form.CloseGroupDefFileCommand(); }});
  closeGroups->setEnabled(false);
  QObject::connect(file, &QMenu::aboutToShow, closeGroups, [closeGroups, &form] { closeGroups->setEnabled(form.GroupDefFileLoaded()); });
  AddItem(file, {"actReadZoneFile", window_texts::kMenuReadZoneFile, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M),
                 [&window] { window.ReadZoneFileCommand(); }});
  QMenu* recent = file->addMenu(QString::fromUtf8(window_texts::kMenuRecentFiles));
  recent->setObjectName(QStringLiteral("mnuRecentFiles"));
  QObject::connect(file, &QMenu::aboutToShow, recent, [recent, &form] { FillRecentFiles(recent, form); });
  // Filled once now as well, so that the submenu has its proper enabled state before File is first
  // opened.
  FillRecentFiles(recent, form);
  file->addSeparator();
  AddItem(file, {"actOpenRecipe", window_texts::kMenuOpenRecipe, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
                 [&form] { form.OpenRecipeCommand(); }});
  AddItem(file, {"actSaveRecipe", window_texts::kMenuSaveRecipe, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                 [&form] { form.SaveRecipeCommand(); }});
  file->addSeparator();
  QAction* save = AddItem(file, {"actSaveResult", window_texts::kMenuSaveResult, QKeySequence(Qt::CTRL | Qt::Key_S),
                                 [&window] { window.SaveResultCommand(); }});
  file->addSeparator();
  AddItem(file, {"actEnd", window_texts::kMenuEnd, QKeySequence(Qt::CTRL | Qt::Key_Q), [&form] { form.EndCommand(); }});

  QMenu* report = AddMenu(bar, "mnuReport", window_texts::kMenuReport);
  for (const MenuItem& item : ReportItems(form)) AddItem(report, item);
  report->addSeparator();
  AddTableSwitches(report, form);
  report->addSeparator();
  // The menu's item and the box beside 流出入 are one switch.
  QAction* eachArea = report->addAction(QString::fromUtf8(window_texts::kMenuEachArea));
  eachArea->setObjectName(QStringLiteral("actEachArea"));
  eachArea->setCheckable(true);
  auto* eachAreaBox = form.findChild<QCheckBox*>(QStringLiteral("chkEachArea"));
  // Set before the two connections are made, so taking over the initial state sends nothing back
  // to the box.
  eachArea->setChecked(eachAreaBox->isChecked());
  // The two connections do not chase each other: toggled is emitted only on a real change, so the
  // second setChecked finds the state already right and stops there.
  QObject::connect(eachArea, &QAction::toggled, eachAreaBox, &QCheckBox::setChecked);
  QObject::connect(eachAreaBox, &QCheckBox::toggled, eachArea, &QAction::setChecked);
  AddItem(report, {"actCompareBase", window_texts::kMenuCompareBase, QKeySequence(), [&form] { form.CompareBaseCommand(); }});
  AddDecimalsChoice(report, form);

  QMenu* view = AddMenu(bar, "mnuView", window_texts::kMenuView);
  AddItem(view, {"actFindZones", window_texts::kMenuFindZones, QKeySequence(Qt::CTRL | Qt::Key_F), [&window] { window.FindZonesCommand(); }});
  AddItem(view, {"actMap", window_texts::kMenuMap, QKeySequence(Qt::CTRL | Qt::Key_M), [&window] { window.MapCommand(); }});
  QAction* last = AddItem(view, {"actLastResult", window_texts::kMenuLastResult, QKeySequence(Qt::CTRL | Qt::Key_R),
                                 [&window] { window.LastResultCommand(); }});

  QMenu* help = AddMenu(bar, "mnuHelp", window_texts::kMenuHelp);
  AddItem(help, {"actHelp", window_texts::kMenuHelpDocument, QKeySequence(Qt::Key_F1), [&form] { form.HelpCommand(); }});
  AddItem(help, {"actAbout", window_texts::kMenuAbout, QKeySequence(), [&window] { window.AboutCommand(); }});

  // Has to come after the last item: names are looked up among the children the bar has at this
  // moment, and anything added later would get no key. The recent files bring their own numbers
  // instead.
  AddAccessKeys(bar);

  // Saving and showing a result need one: both wait for the first report.
  for (QAction* action : {save, last}) action->setEnabled(false);
  QObject::connect(&form, &FrmOD::ReportDelivered, bar, [save, last] {
    save->setEnabled(true);
    last->setEnabled(true);
  });
}

}  // namespace corvane
