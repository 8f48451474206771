// The finder: a small non-modal window that finds entries of the zone and
// group lists by part of their name and ticks or unticks them, and shows
// what is ticked in each list, however far down it is.
//
// It holds no ticks of its own: it reads and sets the main window's
// check-box lists through the same item operations as a user's click, so
// every report sees exactly what the lists show.
#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvane {

// The form in which names are compared: compatibility-normalised (NFKC,
// so full-width and half-width forms meet) and case-folded.
QString FoldForSearch(const QString& text);

class FrmOD;

class ZoneFinder final : public QDialog {
 public:
  // `form` is the main window's client area, which holds the four
  // check-box lists; it must outlive the finder.
  explicit ZoneFinder(FrmOD& form, QWidget* parent = nullptr);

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
  struct Match {
    size_t List;  // 0: zones, 1: groups
    int Row;
  };
  // Sets the tick of the chosen matches in the lists of the sides given.
  void SetTicks(const std::vector<Side>& sides, bool ticked);
  std::vector<Match> ChosenMatches() const;
  size_t ChosenCount() const;
  // The buttons' captions and states for what is shown and chosen.
  void UpdateButtons();
  // A click on a row's 発地 or 着地 box ticks or unticks that entry there.
  void TickFromBox(QTreeWidgetItem* item, int column);
  // Updates the match list and the ticked lists soon, once however many
  // ticks changed meanwhile.
  void ScheduleRefresh();
  void Refresh();

  std::array<QListWidget*, 2> origins_{};       // zones, groups
  std::array<QListWidget*, 2> destinations_{};  // the same entries
  const FrmOD& form_;
  QLineEdit* query_ = nullptr;
  std::array<QRadioButton*, 3> kinds_{};  // 地区, グループ, 両方
  QString lastQuery_;  // the folded search the match list shows
  QTreeWidget* matches_ = nullptr;
  QTreeWidget* ticked_ = nullptr;
  QLabel* matchCount_ = nullptr;
  QPushButton* tickOrigins_ = nullptr;
  QPushButton* tickDestinations_ = nullptr;
  QPushButton* untick_ = nullptr;
  std::vector<Match> shown_;  // the match list's rows, in order
  // The folded entry texts of the zone and group lists, rebuilt after a refill.
  std::array<std::vector<QString>, 2> folded_;
  bool foldedValid_ = false;
  bool refreshPending_ = false;
};

}  // namespace corvane
