#include "zone_finder.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "frm_od.h"
#include "window_texts.h"

namespace corvane {
namespace {

constexpr std::array<const char*, 2> kKindNames = {window_texts::kFinderZone, window_texts::kFinderGroup};

}  // namespace

QString FoldForSearch(const QString& text) { return text.normalized(QString::NormalizationForm_KC).toCaseFolded(); }

ZoneFinder::ZoneFinder(FrmOD& form, QWidget* parent) : QDialog(parent), form_(form) {
  setObjectName(QStringLiteral("zoneFinder"));
  setWindowTitle(QString::fromUtf8(window_texts::kFinderTitle));
  setModal(false);
  origins_ = {form.OriginList(0), form.OriginList(1)};
  destinations_ = {form.DestinationList(0), form.DestinationList(1)};

  query_ = new QLineEdit(this);
  query_->setObjectName(QStringLiteral("txtQuery"));
  query_->setPlaceholderText(QString::fromUtf8(window_texts::kFinderPlaceholder));
  query_->setClearButtonEnabled(true);
  matchCount_ = new QLabel(this);
  matchCount_->setObjectName(QStringLiteral("lblMatchCount"));
  auto* kindRow = new QHBoxLayout;
  const char* kindCaptions[] = {window_texts::kFinderZone, window_texts::kFinderGroup, window_texts::kFinderBoth};
  for (size_t k = 0; k < kinds_.size(); ++k) {
    kinds_[k] = new QRadioButton(QString::fromUtf8(kindCaptions[k]), this);
    kinds_[k]->setObjectName(QStringLiteral("optKind(%1)").arg(k));
    kindRow->addWidget(kinds_[k]);
    kinds_[k]->setChecked(k == 2);  // both, to begin with
    connect(kinds_[k], &QRadioButton::toggled, this, [this](bool on) {
      if (on) Refresh();
    });
  }
  kindRow->addStretch();

  matches_ = new QTreeWidget(this);
  matches_->setObjectName(QStringLiteral("lstMatches"));
  matches_->setRootIsDecorated(false);
  matches_->setUniformRowHeights(true);
  matches_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  matches_->setHeaderLabels({QString::fromUtf8(window_texts::kFinderName), QString::fromUtf8(window_texts::kFinderKind), QString::fromUtf8(window_texts::kFinderOrigin), QString::fromUtf8(window_texts::kFinderDestination)});
  matches_->header()->setStretchLastSection(false);
  // The headings sort nothing: drawn flat, not as buttons. The 発地 and 着地
  // columns hold each entry's own tick box.
  matches_->header()->setSectionsClickable(false);
  matches_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int column = 1; column < 4; ++column) matches_->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);

  tickOrigins_ = new QPushButton(QString::fromUtf8(window_texts::kFinderTickOrigins), this);
  tickOrigins_->setObjectName(QStringLiteral("cmdTickOrigin"));
  tickDestinations_ = new QPushButton(QString::fromUtf8(window_texts::kFinderTickDestinations), this);
  tickDestinations_->setObjectName(QStringLiteral("cmdTickDestination"));
  untick_ = new QPushButton(QString::fromUtf8(window_texts::kFinderUntick), this);
  untick_->setObjectName(QStringLiteral("cmdUntick"));
  for (QPushButton* button : {tickOrigins_, tickDestinations_, untick_}) button->setAutoDefault(false);

  ticked_ = new QTreeWidget(this);
  ticked_->setObjectName(QStringLiteral("lstTicked"));
  ticked_->setHeaderLabel(QString::fromUtf8(window_texts::kFinderTicked));
  ticked_->setUniformRowHeights(true);
  ticked_->header()->setSectionsClickable(false);

  // One above the other: their captions name a count, which makes them long.
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(tickOrigins_);
  buttons->addWidget(tickDestinations_);
  buttons->addWidget(untick_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(query_);
  layout->addLayout(kindRow);
  layout->addWidget(matchCount_);
  layout->addWidget(matches_, 3);
  layout->addLayout(buttons);
  layout->addWidget(ticked_, 2);
  resize(360, 560);

  connect(query_, &QLineEdit::textChanged, this, [this] { ScheduleRefresh(); });
  connect(matches_, &QTreeWidget::itemSelectionChanged, this, &ZoneFinder::UpdateButtons);
  connect(matches_, &QTreeWidget::itemChanged, this, &ZoneFinder::TickFromBox);
  connect(tickOrigins_, &QPushButton::clicked, this, &ZoneFinder::TickOrigins);
  connect(tickDestinations_, &QPushButton::clicked, this, &ZoneFinder::TickDestinations);
  connect(untick_, &QPushButton::clicked, this, &ZoneFinder::Untick);
  for (QListWidget* list : {origins_[0], origins_[1], destinations_[0], destinations_[1]}) {
    connect(list, &QListWidget::itemChanged, this, [this] { ScheduleRefresh(); });
    // A refill replaces the entries: the folded texts go with them.
    const auto entriesChanged = [this] {
      foldedValid_ = false;
      ScheduleRefresh();
    };
    connect(list->model(), &QAbstractItemModel::modelReset, this, entriesChanged);
    connect(list->model(), &QAbstractItemModel::rowsInserted, this, entriesChanged);
    connect(list->model(), &QAbstractItemModel::rowsRemoved, this, entriesChanged);
  }
  connect(&form, &FrmOD::MethodSwitched, this, [this] { ScheduleRefresh(); });
  Refresh();
}

void ZoneFinder::SetQuery(const QString& text) {
  query_->setText(text);
  Refresh();
}

void ZoneFinder::FocusQuery() {
  query_->setFocus(Qt::ShortcutFocusReason);
  query_->selectAll();
}

void ZoneFinder::ScheduleRefresh() {
  if (refreshPending_) return;
  refreshPending_ = true;
  QTimer::singleShot(0, this, [this] { Refresh(); });
}

void ZoneFinder::Refresh() {
  refreshPending_ = false;
  if (!foldedValid_) {
    for (size_t k = 0; k < 2; ++k) {
      folded_[k].clear();
      folded_[k].reserve(static_cast<size_t>(origins_[k]->count()));
      for (int i = 0; i < origins_[k]->count(); ++i) folded_[k].push_back(FoldForSearch(origins_[k]->item(i)->text()));
    }
    foldedValid_ = true;
  }

  // The matches. A refresh of the same search (after ticks changed) keeps
  // the rows the user had chosen chosen; a new search starts with none.
  const QString query = FoldForSearch(query_->text());
  std::vector<std::pair<size_t, int>> chosen;
  if (query == lastQuery_) {
    for (size_t r = 0; r < shown_.size(); ++r) {
      if (matches_->topLevelItem(static_cast<int>(r))->isSelected()) chosen.emplace_back(shown_[r].List, shown_[r].Row);
    }
  }
  lastQuery_ = query;
  shown_.clear();
  const QSignalBlocker quiet(matches_);
  matches_->setUpdatesEnabled(false);
  matches_->clear();
  if (!query.isEmpty()) {
    QList<QTreeWidgetItem*> items;
    const bool destinationsShown = form_.DestinationsShown();
    for (size_t k = 0; k < 2; ++k) {
      if ((k == 0 && kinds_[1]->isChecked()) || (k == 1 && kinds_[0]->isChecked())) continue;
      for (int i = 0; i < static_cast<int>(folded_[k].size()); ++i) {
        if (!folded_[k][static_cast<size_t>(i)].contains(query)) continue;
        const bool origin = origins_[k]->item(i)->checkState() == Qt::Checked;
        const bool destination = i < destinations_[k]->count() && destinations_[k]->item(i)->checkState() == Qt::Checked;
        auto* item = new QTreeWidgetItem({origins_[k]->item(i)->text(), QString::fromUtf8(kKindNames[k])});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(2, origin ? Qt::Checked : Qt::Unchecked);
        if (destinationsShown) item->setCheckState(3, destination ? Qt::Checked : Qt::Unchecked);
        items << item;
        shown_.push_back({k, i});
      }
    }
    matches_->addTopLevelItems(items);
    for (size_t r = 0; r < shown_.size(); ++r) {
      if (std::find(chosen.begin(), chosen.end(), std::make_pair(shown_[r].List, shown_[r].Row)) != chosen.end()) {
        matches_->topLevelItem(static_cast<int>(r))->setSelected(true);
      }
    }
  }
  matches_->setUpdatesEnabled(true);
  matchCount_->setText(query.isEmpty()     ? QString::fromUtf8(window_texts::kFinderTypeSomething)
                       : shown_.empty() ? QString::fromUtf8(window_texts::kFinderNotFound)
                                        : QString::fromUtf8(window_texts::kFinderFound).arg(QLocale().toString(static_cast<qulonglong>(shown_.size()))));
  UpdateButtons();

  // What is ticked in each list, with its count.
  const struct {
    QListWidget* List;
    const char* Caption;
  } lists[] = {{origins_[0], window_texts::kFinderOriginZones}, {origins_[1], window_texts::kFinderOriginGroups},
               {destinations_[0], window_texts::kFinderDestinationZones}, {destinations_[1], window_texts::kFinderDestinationGroups}};
  // Each list starts folded, showing its count; one the user opened stays open.
  std::vector<bool> open;
  for (int i = 0; i < ticked_->topLevelItemCount(); ++i) open.push_back(ticked_->topLevelItem(i)->isExpanded());
  ticked_->setUpdatesEnabled(false);
  ticked_->clear();
  for (const auto& entry : lists) {
    auto* heading = new QTreeWidgetItem(ticked_);
    QList<QTreeWidgetItem*> names;
    for (int i = 0; i < entry.List->count(); ++i) {
      if (entry.List->item(i)->checkState() == Qt::Checked) names << new QTreeWidgetItem({entry.List->item(i)->text()});
    }
    heading->setText(0, QString::fromUtf8(window_texts::kFinderListCount).arg(QString::fromUtf8(entry.Caption)).arg(names.size()));
    heading->addChildren(names);
    const size_t at = static_cast<size_t>(ticked_->indexOfTopLevelItem(heading));
    heading->setExpanded(at < open.size() && open[at]);
  }
  ticked_->setUpdatesEnabled(true);
}

size_t ZoneFinder::ChosenCount() const {
  size_t count = 0;
  for (size_t r = 0; r < shown_.size(); ++r) count += matches_->topLevelItem(static_cast<int>(r))->isSelected() ? 1 : 0;
  return count;
}

void ZoneFinder::UpdateButtons() {
  const bool any = !shown_.empty();
  const size_t chosen = ChosenCount();
  const QString count = QLocale().toString(static_cast<qulonglong>(chosen > 0 ? chosen : shown_.size()));
  const QString on = any ? QString::fromUtf8(chosen > 0 ? window_texts::kFinderOnChosen : window_texts::kFinderOnShown).arg(count)
                         : QString();
  tickOrigins_->setText(on + QString::fromUtf8(window_texts::kFinderTickOrigins));
  tickDestinations_->setText(on + QString::fromUtf8(window_texts::kFinderTickDestinations));
  untick_->setText(!any ? QString::fromUtf8(window_texts::kFinderUntick)
                        : QString::fromUtf8(chosen > 0 ? window_texts::kFinderUntickChosen : window_texts::kFinderUntickShown).arg(count));
  tickOrigins_->setEnabled(any);
  tickDestinations_->setEnabled(any && form_.DestinationsShown());
  untick_->setEnabled(any);
}

void ZoneFinder::TickFromBox(QTreeWidgetItem* item, int column) {
  const int row = matches_->indexOfTopLevelItem(item);
  if (row < 0 || static_cast<size_t>(row) >= shown_.size() || (column != 2 && column != 3)) return;
  const Match& match = shown_[static_cast<size_t>(row)];
  QListWidget* list = column == 2 ? origins_[match.List] : destinations_[match.List];
  if (match.Row < list->count()) list->item(match.Row)->setCheckState(item->checkState(column));
}

std::vector<ZoneFinder::Match> ZoneFinder::ChosenMatches() const {
  std::vector<Match> chosen;
  for (size_t r = 0; r < shown_.size(); ++r) {
    if (matches_->topLevelItem(static_cast<int>(r))->isSelected()) chosen.push_back(shown_[r]);
  }
  return chosen.empty() ? shown_ : chosen;
}

void ZoneFinder::SetTicks(const std::vector<Side>& sides, bool ticked) {
  for (const Match& match : ChosenMatches()) {
    for (Side side : sides) {
      QListWidget* list = side == Side::Origin ? origins_[match.List] : destinations_[match.List];
      if (match.Row < list->count()) list->item(match.Row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
  }
  Refresh();
}

void ZoneFinder::TickOrigins() { SetTicks({Side::Origin}, true); }
void ZoneFinder::TickDestinations() { SetTicks({Side::Destination}, true); }
void ZoneFinder::Untick() { SetTicks({Side::Origin, Side::Destination}, false); }

}  // namespace corvane
