/*
 * Searches the form's zone and group lists by part of a name and ticks or unticks the matches on
 * the origin and destination sides. Typing, ticks changed in the form, refilled lists and a method
 * switch queue a single Refresh(), which searches the folded names, updates the match table, then
 * the buttons, then the tree of ticked entries. The ticks stay in the form's CheckListModel
 * objects: both models here keep only row numbers and read texts and ticks through pointers. A row
 * number is therefore good only until its list is refilled and must mean the same entry on both
 * sides.
 */
#include "zone_finder.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "check_list.h"
#include "frm_od.h"
#include "window_texts.h"

namespace corvane {
namespace {

// Indexed by FinderMatch::List, 0 for zones and 1 for groups, the same order as the origin and
// destination list pairs.
constexpr std::array<const char*, 2> kKindNames = {window_texts::kFinderZone, window_texts::kFinderGroup};

// One number for a match, to look it up among many.
uint64_t MatchKey(const FinderMatch& match) { return (uint64_t{match.List} << 32) | static_cast<uint32_t>(match.Row); }

}  // namespace

// The match list: a row per match, its name and kind, and its tick in
// the origin and destination lists, read from those lists as shown.
class FinderMatches final : public QAbstractTableModel {
 public:
  FinderMatches(std::array<CheckListModel*, 2> origins, std::array<CheckListModel*, 2> destinations, QObject* parent)
      : QAbstractTableModel(parent), origins_(origins), destinations_(destinations) {}

  // Refers to the live vector, so a position in it holds only until the next Reset().
  const std::vector<FinderMatch>& Rows() const { return rows_; }
  bool DestinationsShown() const { return destinationsShown_; }
  // The model reset makes an attached view drop its selection, so Refresh() notes the chosen rows
  // before calling this and selects them again afterwards.
  void Reset(std::vector<FinderMatch> rows, bool destinationsShown) {
    beginResetModel();
    rows_ = std::move(rows);
    destinationsShown_ = destinationsShown;
    endResetModel();
  }
  // The lists' ticks may have changed: the boxes are drawn again.
  void TicksChanged() {
    // Covers only the two tick columns. Without the check for empty rows the lower index would ask
    // for row -1.
    if (!rows_.empty()) emit dataChanged(index(0, 2), index(RowCount() - 1, 3), {Qt::CheckStateRole});
  }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : RowCount(); }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 4; }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    static constexpr const char* kHeadings[] = {window_texts::kFinderName, window_texts::kFinderKind,
                                                window_texts::kFinderOrigin, window_texts::kFinderDestination};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 4) return QVariant();
    return QString::fromUtf8(kHeadings[section]);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= RowCount()) return QVariant();
    const FinderMatch& match = rows_[static_cast<size_t>(index.row())];
    // Only the tick depends on the column's side. The name below is read from the origin list even
    // for a destination tick, which works because both sides share row numbers.
    const CheckListModel* list = index.column() == 3 ? destinations_[match.List] : origins_[match.List];
    if (role == Qt::DisplayRole) {
      if (index.column() == 0) return origins_[match.List]->Text(match.Row);
      if (index.column() == 1) return QString::fromUtf8(kKindNames[match.List]);
      return QVariant();
    }
    // While the destinations are hidden, column 3 returns no check state at all, so no box is
    // drawn there; returning Unchecked would draw an empty one.
    if (role != Qt::CheckStateRole || index.column() < 2 || (index.column() == 3 && !destinationsShown_)) return QVariant();
    // After a list is refilled the old matches stay until the queued refresh runs, so a row past
    // the new end reads as unticked instead of being looked up.
    return match.Row < list->Count() && list->Ticked(match.Row) ? Qt::Checked : Qt::Unchecked;
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
  }
  // A click on a row's 発地 or 着地 box ticks or unticks that entry there.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= RowCount()) return false;
    // flags() marks all four columns as checkable, so this is where edits are limited to the tick
    // columns, and to column 2 alone while the destinations are hidden.
    if (index.column() != 2 && !(index.column() == 3 && destinationsShown_)) return false;
    const FinderMatch& match = rows_[static_cast<size_t>(index.row())];
    (index.column() == 2 ? origins_ : destinations_)[match.List]->SetTicked(match.Row, value.toInt() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
  }

 private:
  int RowCount() const { return static_cast<int>(rows_.size()); }

  std::array<CheckListModel*, 2> origins_, destinations_;
  std::vector<FinderMatch> rows_;
  bool destinationsShown_ = false;
};

// What is ticked in each of the four lists: a heading with the count, and
// the ticked entries under it.
class FinderTicked final : public QAbstractItemModel {
 public:
  FinderTicked(std::array<const CheckListModel*, 4> lists, QObject* parent) : QAbstractItemModel(parent), lists_(lists) {}

  // Takes a snapshot of the ticked rows; counts and entries do not follow later ticks until this
  // runs again. The reset also folds the tree, so the caller has to restore the open headings.
  void Update() {
    beginResetModel();
    for (size_t h = 0; h < lists_.size(); ++h) rows_[h] = lists_[h]->TickedRows();
    endResetModel();
  }

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override {
    if (column != 0 || row < 0 || row >= rowCount(parent)) return QModelIndex();
    // A heading's own number is 0, an entry's the number of its heading + 1.
    return createIndex(row, 0, parent.isValid() ? static_cast<quintptr>(parent.row() + 1) : quintptr{0});
  }
  // Undoes the numbering of index(): an entry with internal id 3 belongs to heading 2, and id 0
  // marks a heading, which has no parent.
  QModelIndex parent(const QModelIndex& child) const override {
    if (!child.isValid() || child.internalId() == 0) return QModelIndex();
    return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr{0});
  }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    if (!parent.isValid()) return static_cast<int>(lists_.size());
    // Entries are leaves. Without this test an entry's row would be taken for a heading number,
    // and the tree would repeat itself below it.
    if (parent.internalId() != 0) return 0;
    return static_cast<int>(rows_[static_cast<size_t>(parent.row())].size());
  }
  int columnCount(const QModelIndex& = QModelIndex()) const override { return 1; }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (section != 0 || orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    return QString::fromUtf8(window_texts::kFinderTicked);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    static constexpr const char* kCaptions[] = {window_texts::kFinderOriginZones, window_texts::kFinderOriginGroups,
                                                window_texts::kFinderDestinationZones,
                                                window_texts::kFinderDestinationGroups};
    if (!index.isValid() || role != Qt::DisplayRole) return QVariant();
    if (index.internalId() == 0) {
      const auto h = static_cast<size_t>(index.row());
      return QString::fromUtf8(window_texts::kFinderListCount).arg(QString::fromUtf8(kCaptions[h])).arg(rows_[h].size());
    }
    // Two steps lead to the text: the id gives the list, and the row gives a place in that list's
    // snapshot. With rows_[1] = {4, 9}, the second entry under heading 1 is row 9 of the origin
    // groups.
    const auto h = static_cast<size_t>(index.internalId() - 1);
    return lists_[h]->Text(rows_[h][static_cast<size_t>(index.row())]);
  }

 private:
  // The order is origin zones, origin groups, destination zones, destination groups. The captions
  // in data() and the list passed by ZoneFinder's constructor must keep to it.
  std::array<const CheckListModel*, 4> lists_;
  std::array<std::vector<int>, 4> rows_;
};

// Compatibility normalization makes full-width and half-width forms equal, and case folding then
// removes case: "ＡＢ１" and "ab1" both become "ab1". Names and query must both pass through here, or
// they would not meet.
QString FoldForSearch(const QString& text) { return text.normalized(QString::NormalizationForm_KC).toCaseFolded(); }

ZoneFinder::ZoneFinder(FrmOD& form, QWidget* parent) : QDialog(parent), form_(form) {
  setObjectName(QStringLiteral("zoneFinder"));
  setWindowTitle(QString::fromUtf8(window_texts::kFinderTitle));
  setModal(false);
  // These pointers are taken once and kept, so the form's lists must outlive the dialog's use of
  // them.
  origins_ = {&form.OriginList(0)->Entries(), &form.OriginList(1)->Entries()};
  destinations_ = {&form.DestinationList(0)->Entries(), &form.DestinationList(1)->Entries()};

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
    // Set before the signal is connected, so the first choice does not run Refresh() while the
    // models are still missing.
    kinds_[k]->setChecked(k == 2);  // both, to begin with
    // A switch toggles two buttons, one off and one on; acting only on the one turned on gives one
    // refresh per switch.
    connect(kinds_[k], &QRadioButton::toggled, this, [this](bool on) {
      if (on) Refresh();
    });
  }
  kindRow->addStretch();

  matches_ = new QTreeView(this);
  matches_->setObjectName(QStringLiteral("lstMatches"));
  matches_->setRootIsDecorated(false);
  matches_->setUniformRowHeights(true);
  matches_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  matches_->setSelectionBehavior(QAbstractItemView::SelectRows);
  matchRows_ = new FinderMatches(origins_, destinations_, matches_);
  matches_->setModel(matchRows_);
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
  // In a dialog, Enter in the query field would otherwise press an auto-default button and tick
  // entries unasked.
  for (QPushButton* button : {tickOrigins_, tickDestinations_, untick_}) button->setAutoDefault(false);

  ticked_ = new QTreeView(this);
  ticked_->setObjectName(QStringLiteral("lstTicked"));
  ticked_->setUniformRowHeights(true);
  ticked_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tickedRows_ = new FinderTicked({origins_[0], origins_[1], destinations_[0], destinations_[1]}, ticked_);
  ticked_->setModel(tickedRows_);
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
  // Connected after setModel(), which gives the view the selection model used here. A changed
  // selection needs new captions only, not a new search.
  connect(matches_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ZoneFinder::UpdateButtons);
  connect(tickOrigins_, &QPushButton::clicked, this, &ZoneFinder::TickOrigins);
  connect(tickDestinations_, &QPushButton::clicked, this, &ZoneFinder::TickDestinations);
  connect(untick_, &QPushButton::clicked, this, &ZoneFinder::Untick);
  for (CheckListModel* list : {origins_[0], origins_[1], destinations_[0], destinations_[1]}) {
    connect(list, &QAbstractItemModel::dataChanged, this, [this] { ScheduleRefresh(); });
    // A refill replaces the entries: the folded texts go with them.
    connect(list, &QAbstractItemModel::modelReset, this, [this] {
      foldedValid_ = false;
      ScheduleRefresh();
    });
  }
  // A switch can show or hide the destinations, which affects column 3 and the destination button
  // even when the matches stay the same.
  connect(&form, &FrmOD::MethodSwitched, this, [this] { ScheduleRefresh(); });
  Refresh();
}

// setText() only queues a refresh when the text changes; the direct call makes the results ready
// on return. The queued one then normally finds the same rows and just redraws the boxes.
void ZoneFinder::SetQuery(const QString& text) {
  query_->setText(text);
  Refresh();
}

void ZoneFinder::FocusQuery() {
  query_->setFocus(Qt::ShortcutFocusReason);
  query_->selectAll();
}

// Gathers a burst of changes, such as many ticks set in a row, into one refresh when control
// returns to the event loop.
void ZoneFinder::ScheduleRefresh() {
  if (refreshPending_) return;
  refreshPending_ = true;
  QTimer::singleShot(0, this, [this] { Refresh(); });
}

void ZoneFinder::Refresh() {
  // Cleared first, so a change that arrives during this refresh can queue another.
  refreshPending_ = false;
  // Folding is done once per refill, not per keystroke. Texts are stored in list order, so
  // position i in folded_ serves as the row number of a match.
  if (!foldedValid_) {
    for (size_t k = 0; k < 2; ++k) {
      folded_[k].clear();
      folded_[k].reserve(static_cast<size_t>(origins_[k]->Count()));
      for (const QString& text : origins_[k]->Texts()) folded_[k].push_back(FoldForSearch(text));
    }
    foldedValid_ = true;
  }

  // The matches.
  const QString query = FoldForSearch(query_->text());
  std::vector<FinderMatch> rows;
  // A string contains the empty string by definition, so without this test an empty query would
  // list every entry.
  if (!query.isEmpty()) {
    for (size_t k = 0; k < 2; ++k) {
      // Button 1 (groups only) skips the zones, and button 0 (zones only) skips the groups; with
      // "both" neither test holds.
      if ((k == 0 && kinds_[1]->isChecked()) || (k == 1 && kinds_[0]->isChecked())) continue;
      for (size_t i = 0; i < folded_[k].size(); ++i) {
        if (folded_[k][i].contains(query)) rows.push_back({k, static_cast<int>(i)});
      }
    }
  }
  const bool destinationsShown = form_.DestinationsShown();
  if (query == lastQuery_ && rows == matchRows_->Rows() && destinationsShown == matchRows_->DestinationsShown()) {
    // The same rows (after ticks changed): only their boxes change, and
    // the rows the user had chosen stay chosen.
    matchRows_->TicksChanged();
  } else {
    // A refresh of the same search keeps the rows chosen that are still
    // found; a new search starts with none.
    std::unordered_set<uint64_t> chosen;
    // Compares folded text, so changing "a" to "A" counts as the same search. The keys are
    // gathered before Reset(), because afterwards the selected row numbers would point into other
    // matches.
    if (query == lastQuery_) {
      for (const QModelIndex& index : matches_->selectionModel()->selectedRows()) {
        chosen.insert(MatchKey(matchRows_->Rows()[static_cast<size_t>(index.row())]));
      }
    }
    matchRows_->Reset(std::move(rows), destinationsShown);
    if (!chosen.empty()) {
      QItemSelection selection;
      const std::vector<FinderMatch>& shown = matchRows_->Rows();
      for (size_t r = 0; r < shown.size(); ++r) {
        if (!chosen.contains(MatchKey(shown[r]))) continue;
        const QModelIndex at = matchRows_->index(static_cast<int>(r), 0);
        selection.select(at, at);
      }
      // Keeps UpdateButtons() from running in the middle of the refresh; it is called once below.
      // The view misses the signal as well, hence the explicit repaint of its viewport.
      const QSignalBlocker quiet(matches_->selectionModel());
      // The Rows flag widens each one-cell index to its full row, which selectedRows() needs in
      // order to count it.
      matches_->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
      matches_->viewport()->update();
    }
  }
  lastQuery_ = query;
  const size_t found = matchRows_->Rows().size();
  matchCount_->setText(query.isEmpty() ? QString::fromUtf8(window_texts::kFinderTypeSomething)
                       : found == 0    ? QString::fromUtf8(window_texts::kFinderNotFound)
                                       : QString::fromUtf8(window_texts::kFinderFound).arg(QLocale().toString(static_cast<qulonglong>(found))));
  UpdateButtons();

  // What is ticked in each list, with its count. Each list starts folded;
  // one the user opened stays open.
  std::array<bool, 4> open{};
  // Read before Update(), whose reset folds the tree. The four headings keep their places, so the
  // same row numbers serve to open them again.
  for (int h = 0; h < 4; ++h) open[static_cast<size_t>(h)] = ticked_->isExpanded(tickedRows_->index(h, 0));
  tickedRows_->Update();
  for (int h = 0; h < 4; ++h) {
    if (open[static_cast<size_t>(h)]) ticked_->expand(tickedRows_->index(h, 0));
  }
}

size_t ZoneFinder::ChosenCount() const { return static_cast<size_t>(matches_->selectionModel()->selectedRows().size()); }

// The captions tell what a click will act on, by the rule of ChosenMatches(): with 12 matches
// shown and 3 selected they name 3, with none selected 12. Without matches they name no count and
// the buttons are disabled.
void ZoneFinder::UpdateButtons() {
  const size_t shown = matchRows_->Rows().size();
  const bool any = shown > 0;
  const size_t chosen = ChosenCount();
  const QString count = QLocale().toString(static_cast<qulonglong>(chosen > 0 ? chosen : shown));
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

// No selection means every match shown. Selected rows come in the order of selection, so they are
// sorted back into table order. The result is a copy, which stays valid when the table is reset.
std::vector<FinderMatch> ZoneFinder::ChosenMatches() const {
  QModelIndexList selected = matches_->selectionModel()->selectedRows();
  if (selected.isEmpty()) return matchRows_->Rows();
  std::sort(selected.begin(), selected.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  std::vector<FinderMatch> chosen;
  chosen.reserve(static_cast<size_t>(selected.size()));
  for (const QModelIndex& index : selected) chosen.push_back(matchRows_->Rows()[static_cast<size_t>(index.row())]);
  return chosen;
}

// Splits the matches by list first, then applies the same row numbers to each side asked for. The
// closing Refresh() updates boxes and counts at once instead of waiting for the queued one.
void ZoneFinder::SetTicks(const std::vector<Side>& sides, bool ticked) {
  std::array<std::vector<int>, 2> rows;  // zones, groups
  for (const FinderMatch& match : ChosenMatches()) rows[match.List].push_back(match.Row);
  for (Side side : sides) {
    for (size_t k = 0; k < 2; ++k) (side == Side::Origin ? origins_ : destinations_)[k]->SetTicked(rows[k], ticked);
  }
  Refresh();
}

void ZoneFinder::TickOrigins() { SetTicks({Side::Origin}, true); }
void ZoneFinder::TickDestinations() { SetTicks({Side::Destination}, true); }
// Clears both sides in one go, whether or not the destinations are shown at the time.
void ZoneFinder::Untick() { SetTicks({Side::Origin, Side::Destination}, false); }

// Detaches the views while the dialog's own members still exist. The models are children of the
// views and are deleted with them later, in the base class's destructor.
ZoneFinder::~ZoneFinder() {
  matches_->setModel(nullptr);
  ticked_->setModel(nullptr);
}

}  // namespace corvane
