// The finder: a small non-modal window that finds entries of the zone and
// group lists by part of their name and ticks or unticks them, and shows
// what is ticked in each list, however far down it is.
//
// It holds no ticks of its own: its two lists are views over the main
// window's check-box lists, read and set through the same model as a
// user's click, so every report sees exactly what the lists show.
#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeView;

namespace corvane {

// The form in which names are compared: compatibility-normalised (NFKC,
// so full-width and half-width forms meet) and case-folded.
QString FoldForSearch(const QString& text);

class CheckListModel;
class FrmOD;
class FinderMatches;
class FinderTicked;

// An entry of the zone (0) or group (1) lists that a search found.
struct FinderMatch {
  size_t List;
  int Row;
  bool operator==(const FinderMatch&) const = default;
};

class ZoneFinder final : public QDialog {
 public:
  // `form` is the main window's client area, which holds the four
  // check-box lists.
  explicit ZoneFinder(FrmOD& form, QWidget* parent = nullptr);
  // The views let go of their models first: the lists those models read
  // may be gone by the time the dialog is hidden on its way out.
  ~ZoneFinder() override;

  // Shows the entries that contain `text`; the field shows it too. Each
  // new search starts with no row chosen.
  void SetQuery(const QString& text);
  // Puts the keyboard in the search field with its text selected, so that
  // typing starts a new search.
  void FocusQuery();

  // The three buttons. Each acts on the rows chosen in the match list, or
  // on every match shown when none is chosen, and its caption says which.
  void TickOrigins();
  void TickDestinations();
  void Untick();

 private:
  enum class Side { Origin, Destination };
  // Sets the tick of the chosen matches in the lists of the sides given.
  void SetTicks(const std::vector<Side>& sides, bool ticked);
  std::vector<FinderMatch> ChosenMatches() const;
  size_t ChosenCount() const;
  // The buttons' captions and states for what is shown and chosen.
  void UpdateButtons();
  // Updates the match list and the ticked lists soon, once however many
  // ticks changed meanwhile.
  void ScheduleRefresh();
  void Refresh();

  std::array<CheckListModel*, 2> origins_{};       // zones, groups
  std::array<CheckListModel*, 2> destinations_{};  // the same entries
  const FrmOD& form_;
  QLineEdit* query_ = nullptr;
  std::array<QRadioButton*, 3> kinds_{};  // 地区, グループ, 両方
  QString lastQuery_;  // the folded search the match list shows
  QTreeView* matches_ = nullptr;
  FinderMatches* matchRows_ = nullptr;
  QTreeView* ticked_ = nullptr;
  FinderTicked* tickedRows_ = nullptr;
  QLabel* matchCount_ = nullptr;
  QPushButton* tickOrigins_ = nullptr;
  QPushButton* tickDestinations_ = nullptr;
  QPushButton* untick_ = nullptr;
  // The folded entry texts of the zone and group lists, rebuilt after a refill.
  std::array<std::vector<QString>, 2> folded_;
  bool foldedValid_ = false;
  bool refreshPending_ = false;
};

}  // namespace corvane
