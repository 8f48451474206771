#include "frm_od.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <algorithm>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "aggregation/aggregation_texts.h"
#include "aggregation/list_contents.h"
#include "aggregation/report_request.h"
#include "busy_pointer.h"
#include "core/text/decimal_text.h"
#include "check_list.h"
#include "core/formats/group_reader.h"
#include "core/formats/od_reader.h"
#include "core/messages/messages.h"
#include "core/notices/notices.h"
#include "core/platform/parallel.h"
#include "core/platform/platform.h"
#include "document_opener.h"
#include "file_choice.h"
#include "read_settings_dialog.h"
#include "help_viewer.h"
#include "layout.h"
#include "read_progress.h"
#include "window_texts.h"
#include "window_widgets.h"

namespace corvane {
namespace {

// On Windows the face of the system's own dialogs where the user's Windows
// has it (Yu Gothic UI since Windows 10, Meiryo UI before), then the one
// every Japanese Windows has; elsewhere the free faces.
const QStringList kDefaultFaces = {
#ifdef _WIN32
    QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo UI"),
#endif
    QStringLiteral("MS UI Gothic"), QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")};
const QStringList kLargeFaces = {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"),
                                 QStringLiteral("Noto Sans CJK JP")};
constexpr double kDefaultPoints = 9.0;
constexpr double kLargePoints = 11.25;

QFont LargeFont(bool bold) {
  QFont font;
  font.setFamilies(kLargeFaces);
  font.setPointSizeF(kLargePoints);
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  return font;
}

// Position and size are divided separately and rounded down, so a control's right or bottom edge
// can fall one pixel short of the edge divided as a whole. With a divisor of 10, Left 15 and Width
// 15 give 1 and 1, while their sum 30 gives 3.
QRect PixelRect(const ControlLayout& control) {
  return QRect(control.Left / kTwipsPerPixel, control.Top / kTwipsPerPixel, control.Width / kTwipsPerPixel,
               control.Height / kTwipsPerPixel);
}

// A check box whose caption wraps within the box's width, as long Japanese
// captions need, and whose whole area takes the click.
class WrapCheckBox final : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  // The style gets an option with the text taken out, so that it draws just the box; the caption
  // is then painted into the contents rectangle with word wrap. The focus frame follows the
  // wrapped text, widened by a pixel on the left and right and cut to the widget.
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect textRect = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_CheckBox, option);
    constexpr int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(textRect, flags, caption);
    if (hasFocus()) {
      QStyleOptionFocusRect focus;
      focus.initFrom(this);
      focus.rect = painter.boundingRect(textRect, flags, caption).adjusted(-1, 0, 1, 0) & rect();
      painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
  }
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// Only the ticked entries' texts are converted: a report reads no other,
// and a list of 200,000 zones would otherwise cost every report that many
// conversions.
ListSnapshot Snapshot(const CheckList* list) {
  const CheckListModel& entries = list->Entries();
  ListSnapshot snapshot;
  const auto count = static_cast<size_t>(entries.Count());
  snapshot.Texts.resize(count);
  snapshot.Ticked.assign(count, false);
  for (const int row : entries.TickedRows()) {
    snapshot.Texts[static_cast<size_t>(row)] = entries.Text(row).toStdString();
    snapshot.Ticked[static_cast<size_t>(row)] = true;
  }
  return snapshot;
}

QStringList ToQStrings(const std::vector<std::string>& names) {
  QStringList out;
  out.reserve(static_cast<qsizetype>(names.size()));
  for (const std::string& name : names) out << QString::fromStdString(name);
  return out;
}

// Replaces the entries of a check-box list, all unticked.
void RefillCheckList(CheckList* list, const QStringList& texts) {
  list->Entries().SetEntries(texts);
  list->scrollToTop();
}

// The name of entry `index` of an indexed control group: "cmdClear(2)".
std::string IndexedName(const char* name, size_t index) { return std::string(name) + '(' + std::to_string(index) + ')'; }

// The core takes every path as UTF-8, on Windows too (not the ANSI code page).
std::string LocalPath(const QString& path) { return path.toStdString(); }

bool ShapedAsMatrixFile(const QString& path) {
  SystemError error;
  const auto source = FileByteSource::Open(LocalPath(path), error);
  return source != nullptr && LooksLikeMatrixFile(*source);
}

bool ShapedAsOmx(const QString& path) {
  SystemError error;
  const auto source = FileByteSource::Open(LocalPath(path), error);
  return source != nullptr && HasHdf5Signature(*source);
}

// True for an OMX file whose lookups and matrices can be listed, with a
// matrix that can be read.
bool OmxChoiceMayHelp(const QString& path) {
  SystemError error;
  const auto source = FileByteSource::Open(LocalPath(path), error);
  OmxContents contents;
  std::string message;
  if (source == nullptr || !HasHdf5Signature(*source) || !ListOmxContents(*source, LocalPath(path), contents, message)) {
    return false;
  }
  return std::any_of(contents.Matrices.begin(), contents.Matrices.end(), [](const OmxMatrixEntry& m) { return m.Fits; });
}

}  // namespace

// Must run before an FrmOD is built: BuildControls copies the application font of that moment into
// controls inside frames.
void ApplyDefaultFont() {
  QFont font = QApplication::font();
  font.setFamilies(kDefaultFaces);
  font.setPointSizeF(kDefaultPoints);
  QApplication::setFont(font);
}

FrmOD::FrmOD(Platform& platform, QWidget* parent) : QWidget(parent), platform_(platform) {
  setObjectName(QStringLiteral("frmOD"));
  setWindowTitle(QString::fromUtf8(window_texts::kProgramName));
  QIcon icon;
  icon.addFile(QStringLiteral(":/corvane/corvane-16.png"), QSize(16, 16));
  icon.addFile(QStringLiteral(":/corvane/corvane-32.png"), QSize(32, 32));
  setWindowIcon(icon);
  setFixedSize(kClientWidthTwips / kTwipsPerPixel, kClientHeightTwips / kTwipsPerPixel);
  BuildControls();
  ConnectHandlers();
  decimals_ = history_.Decimals();

  // Load steps.
  cmdShowFile_[0]->setEnabled(false);
  cmdShowFile_[1]->setEnabled(false);
  SelectMethodOne();
}

// A name missing from the layout throws std::out_of_range, while a widget of another type gives a
// null pointer, so a wrong T shows up only when the pointer is used.
template <typename T>
T* FrmOD::Control(const std::string& name) const {
  return qobject_cast<T*>(controls_.at(name));
}

void FrmOD::BuildControls() {
  std::vector<std::pair<int, QWidget*>> focusOrder;
  for (const ControlLayout& control : kControls) {
    QWidget* container = control.Inside ? controls_.at(control.Inside) : this;
    const QString caption = QString::fromUtf8(control.Caption);
    QWidget* widget = nullptr;
    switch (control.Kind) {
      case ControlKind::Frame: widget = new CaptionFrame(caption, container); break;
      case ControlKind::Label: {
        auto* label = new QLabel(caption, container);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget = label;
        break;
      }
      case ControlKind::FileLabel: {
        auto* label = new QLabel(container);
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setLineWidth(1);
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, Qt::white);
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
        label->setIndent(3);
        SetFileLabel(label, QString(), QString());
        widget = label;
        break;
      }
      case ControlKind::Button: widget = new QPushButton(caption, container); break;
      case ControlKind::OptionButton: widget = new QRadioButton(caption, container); break;
      case ControlKind::CheckBox: widget = new WrapCheckBox(caption, container); break;
      case ControlKind::List: {
        auto* list = new QListWidget(container);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setItemDelegate(new ListEntryDelegate(list, false));
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        widget = list;
        break;
      }
      case ControlKind::CheckList: widget = new CheckList(container); break;
    }
    widget->setObjectName(QString::fromUtf8(control.Name));
    widget->setGeometry(PixelRect(control));
    if (control.Font != FontKind::Default) widget->setFont(LargeFont(control.Font == FontKind::LargeBold));
    controls_[control.Name] = widget;
    // Frames and labels take no focus; the keyboard walks the others in
    // their given order.
    if (widget->focusPolicy() & Qt::TabFocus) focusOrder.emplace_back(control.Tab, widget);
  }
  // A frame's font is for its caption only: what it holds keeps the default
  // font unless the control names its own.
  for (const ControlLayout& control : kControls) {
    if (control.Inside && control.Font == FontKind::Default) controls_.at(control.Name)->setFont(QApplication::font());
  }
  std::sort(focusOrder.begin(), focusOrder.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 1; i < focusOrder.size(); ++i) QWidget::setTabOrder(focusOrder[i - 1].second, focusOrder[i].second);

  const auto find = [this]<typename T>(const std::string& name, T*& out) { out = Control<T>(name); };
  find("Frame1", fileRows_[0]);
  find("Frame4", fileRows_[1]);
  find("lblODFileName", lblODFileName_);
  find("lblGroupDefFileName", lblGroupDefFileName_);
  find("cmdShowFile(0)", cmdShowFile_[0]);
  find("cmdShowFile(1)", cmdShowFile_[1]);
  find("optShori(0)", optShori_[0]);
  find("optShori(1)", optShori_[1]);
  find("framShori(0)", framShori_[0]);
  find("framShori(1)", framShori_[1]);
  find("framOD_Val", framOD_Val_);
  find("lstDataSet", lstDataSet_);
  find("lstOrigin(0)", lstOrigin_[0]);
  find("lstOrigin(1)", lstOrigin_[1]);
  find("lstDestination(0)", lstDestination_[0]);
  find("lstDestination(1)", lstDestination_[1]);
  find("chkDataSetNameOut", chkDataSetNameOut_);
  find("chkEachArea", chkEachArea_);
  for (size_t i = 0; i < chkOD_Val_.size(); ++i) find(IndexedName("chkOD_Val", i), chkOD_Val_[i]);
  for (size_t i = 0; i < chkShukei_.size(); ++i) find(IndexedName("chkShukei", i), chkShukei_[i]);

  chkDataSetNameOut_->setChecked(true);
  chkOD_Val_[0]->setChecked(true);
}

void FrmOD::ConnectHandlers() {
  // An indexed group shares one handler, which receives the index.
  const auto group = [this](const char* name, size_t count, auto handler) {
    auto* buttons = new QButtonGroup(this);
    buttons->setExclusive(false);
    for (size_t i = 0; i < count; ++i) buttons->addButton(Control<QAbstractButton>(IndexedName(name, i)), static_cast<int>(i));
    connect(buttons, &QButtonGroup::idClicked, this, handler);
  };
  group("cmd_lstDataSetAll", 2, [this](int i) { DataSetAll(i); });
  group("cmdClear", 4, [this](int i) { ClearList(i); });
  group("cmdShowFile", 2, [this](int i) { ShowFileCommand(i); });

  // Selecting an option raises the method switch, whether the user or the
  // program selects it.
  auto* methods = new QButtonGroup(this);
  methods->addButton(optShori_[0], 0);
  methods->addButton(optShori_[1], 1);
  KeepTabStopOnSelected(methods);
  // Changing the option emits this twice, for the button going off and the one coming on. Only the
  // second may act, or the frame of the option just left could be shown again.
  connect(methods, &QButtonGroup::idToggled, this, [this](int i, bool checked) {
    if (checked) MethodSwitch(i);
  });

  const auto button = [this](const char* name) { return Control<QPushButton>(name); };
  connect(button("cmdReadODFile"), &QPushButton::clicked, this, &FrmOD::ReadODFileCommand);
  connect(button("cmdReadGroupDefFile"), &QPushButton::clicked, this, &FrmOD::ReadGroupDefFileCommand);
  connect(button("cmdStart"), &QPushButton::clicked, this, &FrmOD::StartCommand);
  connect(button("cmdHelp"), &QPushButton::clicked, this, &FrmOD::HelpCommand);
  connect(button("cmdEnd"), &QPushButton::clicked, this, &FrmOD::EndCommand);
}

void FrmOD::showEvent(QShowEvent* event) {
  // Inside the main window the window itself is centred.
  if (!centred_ && isWindow()) {
    // Set once, so that hiding and showing the window again leaves it where the user moved it. For
    // an available area of 1000 by 800 at the origin, center() is (499, 399), and a 400 by 300
    // window goes to (299, 249).
    centred_ = true;
    if (const QScreen* shownOn = screen()) {
      move(shownOn->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
  }
  QWidget::showEvent(event);
}

void FrmOD::SelectMethodOne() {
  // The exclusive group never lets both options go off, so "off, off, on"
  // becomes: select method 1, or raise its switch when it is selected already.
  if (optShori_[1]->isChecked()) {
    // Calling setChecked(true) on an option that is already on emits nothing, so the switch is
    // called directly; the other branch reaches it through idToggled.
    MethodSwitch(1);
  } else {
    optShori_[1]->setChecked(true);
  }
}

void FrmOD::MethodSwitch(int index) {
  if (index != 0 && index != 1) return;
  framShori_[static_cast<size_t>(index)]->setVisible(true);
  framShori_[static_cast<size_t>(1 - index)]->setVisible(false);
  framOD_Val_->setVisible(index == 1);
  emit MethodSwitched(index);
}

bool FrmOD::DestinationsShown() const { return !framShori_[1]->isHidden(); }

std::optional<FileKind> FrmOD::FileRowHolding(const QWidget* widget) const {
  for (; widget != nullptr && widget != this; widget = widget->parentWidget()) {
    if (widget == fileRows_[0]) return FileKind::ODMatrix;
    if (widget == fileRows_[1]) return FileKind::GroupDef;
  }
  return std::nullopt;
}

void FrmOD::FillLists() {
  SelectMethodOne();
  const ListContents contents = BuildListContents(store_, groups_);
  lstDataSet_->setUpdatesEnabled(false);
  lstDataSet_->clear();
  lstDataSet_->addItems(ToQStrings(contents.DataSetNames));
  lstDataSet_->setUpdatesEnabled(true);
  lstDataSet_->scrollToTop();
  const QStringList zones = ToQStrings(contents.ZoneTexts);
  RefillCheckList(lstOrigin_[0], zones);
  RefillCheckList(lstDestination_[0], zones);
  const QStringList groupNames = ToQStrings(contents.GroupNames);
  RefillCheckList(lstOrigin_[1], groupNames);
  RefillCheckList(lstDestination_[1], groupNames);
}

void FrmOD::DataSetAll(int index) {
  if (index != 0 && index != 1) return;
  if (index == 0) {
    lstDataSet_->selectAll();
  } else {
    lstDataSet_->clearSelection();
  }
}

void FrmOD::ClearList(int index) {
  CheckList* list = nullptr;
  switch (index) {
    case 0: list = lstOrigin_[0]; break;
    case 1: list = lstOrigin_[1]; break;
    case 2: list = lstDestination_[0]; break;
    case 3: list = lstDestination_[1]; break;
    default: return;
  }
  list->Entries().UntickAll();
}

// Tries three places in order: the file already in this row, the folder remembered from earlier
// choices, the documents directory. LastFolder gives an empty string for a folder that no longer
// exists, which leads on to the last.
QString FrmOD::StartLocation(const QLabel* fileLabel) const {
  const QString previous = HiddenValue(fileLabel);
  if (!previous.isEmpty()) return previous;
  const QString folder = history_.LastFolder();
  return folder.isEmpty() ? platform_.DocumentsDirectory() : folder;
}

void FrmOD::ReadODFileCommand() {
  ODFileFilter filter = ODFileFilter::Matrix;
  const QString caption = lblODFileName_->text(), path = HiddenValue(lblODFileName_);
  const bool chosen = ChooseODFile(platform_, this, lblODFileName_, StartLocation(lblODFileName_), filter);
  if (!chosen) return;
  // The csv entry leaves the shape to the file (an OMX file shows itself);
  // the long-table entry asks how the table is read, and cancelled there,
  // the choice of the file is cancelled too.
  ODInputChoice readAs;
  readAs.Format = filter == ODFileFilter::LongTable ? ODFormat::Long
                  : filter == ODFileFilter::Omx     ? ODFormat::Omx
                                                    : ODFormat::Auto;
  // A file shaped as a matrix file is asked about after the read instead.
  const bool asks = filter == ODFileFilter::Omx ||
                    (filter == ODFileFilter::LongTable && !ShapedAsMatrixFile(HiddenValue(lblODFileName_)));
  if (asks && !ChooseReadSettings(HiddenValue(lblODFileName_), readAs)) {
    SetFileLabel(lblODFileName_, caption, path);
    return;
  }
  odReadAs_ = readAs;
  ReadODFileChosen(true);
}

bool FrmOD::ReadSettingsApply() const {
  return !reading_ && !HiddenValue(lblODFileName_).isEmpty() &&
         (odReadShape_ == ODFormat::Long || odReadShape_ == ODFormat::Omx);
}

void FrmOD::ReadSettingsCommand() {
  if (!ReadSettingsApply()) return;
  ODInputChoice choice = odReadAs_;
  if (choice.Format == ODFormat::Auto) choice.Format = odReadShape_;
  if (!ChooseReadSettings(HiddenValue(lblODFileName_), choice)) return;
  odReadAs_ = choice;
  RereadODFile();
}

bool FrmOD::ChooseReadSettings(const QString& path, ODInputChoice& choice) {
  ReadSettingsDialog dialog(path, choice, this);
  if (!platform_.RunDialog(dialog)) return false;
  choice = dialog.Chosen();
  return true;
}

void FrmOD::ReadGroupDefFileCommand() {
  ReadGroupDefFileChosen(
      ChooseFile(platform_, this, lblGroupDefFileName_, QStringLiteral("csv"), StartLocation(lblGroupDefFileName_)));
}

void FrmOD::CloseGroupDefFileCommand() {
  if (HiddenValue(lblGroupDefFileName_).isEmpty()) return;
  groups_ = GroupTable();
  between_.reset();
  SetFileLabel(lblGroupDefFileName_, QString(), QString());
  cmdShowFile_[1]->setEnabled(false);
  // Only the group lists go; the data sets and the zone ticks stay.
  RefillCheckList(lstOrigin_[1], QStringList());
  RefillCheckList(lstDestination_[1], QStringList());
}

void FrmOD::ReadODFileAt(const QString& path) {
  const QFileInfo file(path);
  // Compared before the label is overwritten below. Reading the same file again keeps the way it
  // was read, such as a long table; another file starts from the default choice.
  if (file.absoluteFilePath() != HiddenValue(lblODFileName_)) odReadAs_ = ODInputChoice();
  SetFileLabel(lblODFileName_, file.fileName(), file.absoluteFilePath());
  ReadODFileChosen(true);
}

void FrmOD::ReadGroupDefFileAt(const QString& path) {
  const QFileInfo file(path);
  SetFileLabel(lblGroupDefFileName_, file.fileName(), file.absoluteFilePath());
  ReadGroupDefFileChosen(true);
}

bool FrmOD::GroupDefFileLoaded() const { return !HiddenValue(lblGroupDefFileName_).isEmpty(); }

bool FrmOD::ReadRecentFile(FileKind kind, const QString& path) {
  // A recent file that has gone since: said so, and nothing loaded changes.
  if (!QFileInfo(path).isFile()) {
    history_.Forget(kind, path);
    platform_.ShowMessage(this, MessageStyle::Warning, QString::fromUtf8(window_texts::kLaunchFileNotFound));
    return false;
  }
  if (kind == FileKind::Recipe) return OpenRecipeAt(path);
  if (kind == FileKind::Zones) {
    if (zoneFileReader_) zoneFileReader_(path);
    return true;
  }
  if (kind == FileKind::ODMatrix) {
    // Read as it was the last time, with the choices of 読み込み設定.
    ODInputChoice readAs;
    const std::vector<std::string> args = history_.ReadAs(path);
    for (size_t i = 0; i < args.size(); ++i) {
      if (TakeODInputArg(args, i, readAs) != ODInputArgStatus::Taken) readAs = ODInputChoice();
    }
    SetFileLabel(lblODFileName_, QFileInfo(path).fileName(), QFileInfo(path).absoluteFilePath());
    odReadAs_ = readAs;
    ReadODFileChosen(true);
  } else {
    ReadGroupDefFileAt(path);
  }
  return true;
}

void FrmOD::ReadODFileChosen(bool chosen) {
  // A cancelled choice changes nothing: the file read before stays loaded
  // with its lists and their ticks.
  if (!chosen) return;
  // A base of the file read goes with it: the new file's data sets differ.
  if (compareBase_.Source == CompareSource::ThisFile) SetCompareBase(CompareBase());
  // The file is read in the window's mode; the choice, and so the recipe
  // and the recent file, carry it.
  odReadAs_.Decimals = decimals_;
  lstDataSet_->clear();
  cmdShowFile_[0]->setEnabled(false);

  ReadChosenFile(FileKind::ODMatrix, lblODFileName_, cmdShowFile_[0],
                 [&](const std::string& path, ReadCount& count) {
                   return ReadFileCounting(path, store_, count, [&](const ByteSource& source, ODStore& store) {
                     // A file that looks like a long table is offered as one, not read so unasked.
                     ODInputChoice choice = odReadAs_;
                     choice.AskBeforeLong = true;
                     return ReadODSourceAs(source, path, store, choice);
                   }, &stopRead_);
                 });
}

void FrmOD::ReadGroupDefFileChosen(bool chosen) {
  if (!chosen) return;
  cmdShowFile_[1]->setEnabled(false);

  ReadChosenFile(FileKind::GroupDef, lblGroupDefFileName_, cmdShowFile_[1],
                 [&](const std::string& path, ReadCount& count) {
                   return ReadFileCounting(path, groups_, count, [](const ByteSource& source, GroupTable& table) {
                     return ReadGroupDefSource(source, table);
                   }, &stopRead_);
                 });
}

void FrmOD::ShowReadNotices(std::vector<Notice> notices) {
  const std::vector<Notice>& between = NoticesBetweenFiles();
  notices.insert(notices.end(), between.begin(), between.end());
  if (notices.empty()) return;
  notices = NoticesForReading(std::move(notices));
  const QString text = QString::fromUtf8(window_texts::kReadWithNotices) + QStringLiteral("\r\n\r\n") +
                       QString::fromStdString(NoticeSummary(notices));
  platform_.ShowMessageWithDetails(this, MessageStyle::Plain, text, QString::fromStdString(NoticeLines(notices)));
}

const std::vector<Notice>& FrmOD::NoticesBetweenFiles() const {
  static const std::vector<Notice> kNone;
  if (HiddenValue(lblODFileName_).isEmpty() || HiddenValue(lblGroupDefFileName_).isEmpty()) return kNone;
  if (!between_) between_ = CheckGroupZones(store_, groups_);
  return *between_;
}

void FrmOD::ReadChosenFile(FileKind kind, QLabel* fileLabel, QPushButton* showButton, const ReadCommand& read) {
  between_.reset();
  const QString path = HiddenValue(fileLabel);
  history_.NoteChosen(path);
  BusyPointer busy(platform_);
  // The read runs off this thread so that the window keeps repainting; it
  // touches only its own store, which nothing else looks at meanwhile, and
  // the commands wait for it.
  ReadResult outcome;
  ReadCount count;
  const QFileInfo file(path);
  const QString fileName = file.fileName();
  const auto fileSize = static_cast<uint64_t>(std::max<qint64>(file.size(), 0));
  reading_ = true;
  stopRead_.store(false);
  try {
    platform_.RunResponsively(
        this, [&] { outcome = read(LocalPath(path), count); }, [&] { return ReadProgress(fileName, fileSize, count); },
        [this] { StopReading(); });
  } catch (const std::bad_alloc&) {
    // What the read threw on its thread comes back here, and a slot must
    // not let it go on. What the store holds then is not known: nothing is kept.
    EmptyReadTarget(kind);
    outcome = ReadResult(ReadStatus::Rejected, std::string(messages::kReadOutOfMemory));
  } catch (...) {
    EmptyReadTarget(kind);
    outcome = ReadResult(ReadStatus::Rejected, std::string(window_texts::kReadFailedUnexpectedly));
  }
  reading_ = false;
  busy.Release();
  // Told once the slot has unwound, so that a close that waited for the
  // read may go ahead.
  QMetaObject::invokeMethod(this, &FrmOD::ReadEnded, Qt::QueuedConnection);
  if (outcome.Status == ReadStatus::Stopped) {
    // Stopped by the user: forgotten as after a failed read, with nothing to say.
    EmptyReadTarget(kind);
    SetFileLabel(fileLabel, QString(), QString());
    return;
  }
  if (outcome.Ok()) {
    if (!FillListsAfterRead(kind, fileLabel)) return;
    if (kind == FileKind::ODMatrix && keptChoices_) RestoreChoices(*keptChoices_);
    readNotices_[kind == FileKind::ODMatrix ? 0 : 1] = outcome.Notices;
    history_.NoteRead(kind, path);
    if (kind == FileKind::ODMatrix) {
      history_.NoteReadAs(path, ODInputArgs(odReadAs_));
      odReadShape_ = odReadAs_.Format != ODFormat::Auto ? odReadAs_.Format
                     : ShapedAsOmx(path)                  ? ODFormat::Omx
                                                          : ODFormat::Matrix;
    }
    showButton->setEnabled(true);
    ShowReadNotices(std::move(outcome.Notices));
    return;
  }
  // Failed checks and a file that could not be read take the same path: the
  // reason is shown and the file is forgotten, so no report runs on it. A
  // matrix read that failed on what looks like a long table offers to read
  // it as one instead; taken, the row reads its file so from then on.
  // The reverse: chosen as a long table, a file shaped as a matrix file is
  // not read so until the user has said; taken, it is read as the csv
  // entry reads it.
  if (kind == FileKind::ODMatrix && outcome.LooksLikeMatrixFile) {
    if (platform_.ShowMessageWithAction(this, MessageStyle::Warning, QString::fromStdString(outcome.Message), QString(),
                                        QString::fromUtf8(window_texts::kReadAsMatrixFile))) {
      odReadAs_.Format = ODFormat::Auto;
      ReadODFileChosen(true);
      return;
    }
  } else if (kind == FileKind::ODMatrix && outcome.LooksLikeLongTable && odReadAs_.Format != ODFormat::Long) {
    ODInputChoice readAs = odReadAs_;
    readAs.Format = ODFormat::Long;
    if (platform_.ShowMessageWithAction(this, MessageStyle::Warning, QString::fromStdString(outcome.Message),
                                        QString::fromStdString(outcome.Details),
                                        QString::fromUtf8(window_texts::kReadAsLongTable)) &&
        ChooseReadSettings(HiddenValue(fileLabel), readAs)) {
      odReadAs_ = readAs;
      ReadODFileChosen(true);
      return;
    }
  } else if (kind == FileKind::ODMatrix && OmxChoiceMayHelp(path)) {
    // An OMX file that did not read as it stands may read with another
    // choice of its lookup or matrices: the dialog is offered.
    ODInputChoice readAs = odReadAs_;
    if (platform_.ShowMessageWithAction(this, MessageStyle::Warning, QString::fromStdString(outcome.Message),
                                        QString::fromStdString(outcome.Details),
                                        QString::fromUtf8(window_texts::kOpenReadSettings)) &&
        ChooseReadSettings(path, readAs)) {
      odReadAs_ = readAs;
      ReadODFileChosen(true);
      return;
    }
  } else if (outcome.Details.empty()) {
    platform_.ShowMessage(this, MessageStyle::Warning, QString::fromStdString(outcome.Message));
  } else {
    platform_.ShowMessageWithDetails(this, MessageStyle::Warning, QString::fromStdString(outcome.Message),
                                     QString::fromStdString(outcome.Details));
  }
  SetFileLabel(fileLabel, QString(), QString());
}

void FrmOD::EmptyReadTarget(FileKind kind) {
  between_.reset();
  if (kind == FileKind::ODMatrix) {
    store_ = ODStore();
  } else {
    groups_ = GroupTable();
  }
}

bool FrmOD::FillListsAfterRead(FileKind kind, QLabel* fileLabel) {
  try {
    FillLists();
    return true;
  } catch (const std::bad_alloc&) {
  }
  EmptyReadTarget(kind);
  SetFileLabel(fileLabel, QString(), QString());
  try {
    FillLists();
  } catch (const std::bad_alloc&) {
    store_ = ODStore();
    groups_ = GroupTable();
    between_.reset();
    for (QLabel* label : {lblODFileName_, lblGroupDefFileName_}) SetFileLabel(label, QString(), QString());
    for (QPushButton* button : cmdShowFile_) button->setEnabled(false);
    lstDataSet_->clear();
    for (CheckList* list : {lstOrigin_[0], lstOrigin_[1], lstDestination_[0], lstDestination_[1]}) RefillCheckList(list, QStringList());
  }
  platform_.ShowMessage(this, MessageStyle::Warning, QString::fromUtf8(window_texts::kListsOutOfMemory));
  return false;
}

ReportRequest FrmOD::SnapshotRequest(ReportMethod method) const {
  ReportRequest request;
  request.Method = method;
  request.Table = tableSwitches_;
  request.ODFileLoaded = !HiddenValue(lblODFileName_).isEmpty();
  request.Lists = SelectionLists{Snapshot(lstOrigin_[0]), Snapshot(lstOrigin_[1]), Snapshot(lstDestination_[0]),
                                 Snapshot(lstDestination_[1])};
  ReportOptions& options = request.Options;
  options.NameColumn = chkDataSetNameOut_->isChecked();
  for (size_t k = 0; k < options.ODValues.size(); ++k) options.ODValues[k] = chkOD_Val_[k]->isChecked();
  for (size_t k = 0; k < options.InOutValues.size(); ++k) options.InOutValues[k] = chkShukei_[k]->isChecked();
  options.SelectedDataSets.reserve(static_cast<size_t>(lstDataSet_->count()));
  for (int j = 0; j < lstDataSet_->count(); ++j) options.SelectedDataSets.push_back(lstDataSet_->item(j)->isSelected());
  options.Threads = DefaultThreadCount();
  options.EachArea = chkEachArea_->isChecked();
  if (compareBase_.Source == CompareSource::ThisFile) options.Compare.Base = &store_;
  if (compareBase_.Source == CompareSource::OtherFile) options.Compare.Base = compareBase_.Other.get();
  options.Compare.DataSet = compareBase_.DataSet;
  return request;
}

void FrmOD::CompareBaseCommand() {
  if (reading_) return;
  CompareDialog dialog(platform_, store_, !HiddenValue(lblODFileName_).isEmpty(), compareBase_, this);
  if (dialog.exec() == QDialog::Accepted) SetCompareBase(dialog.Chosen());
  KeepBaseInMode();
}

void FrmOD::NoteDecimals(int decimals) {
  decimals_ = std::clamp(decimals, 0, kMaxDecimals);
  history_.NoteDecimals(decimals_);
  emit DecimalsChanged(decimals_);
}

void FrmOD::SetDecimals(int decimals) {
  if (reading_ || std::clamp(decimals, 0, kMaxDecimals) == decimals_) return;
  NoteDecimals(decimals);
  if (!HiddenValue(lblODFileName_).isEmpty()) RereadODFile();
  KeepBaseInMode();
}

FrmOD::KeptChoices FrmOD::CurrentChoices() const {
  KeptChoices kept;
  const std::array<const CheckList*, 4> lists = {lstOrigin_[0], lstOrigin_[1], lstDestination_[0], lstDestination_[1]};
  for (size_t k = 0; k < lists.size(); ++k) {
    const CheckListModel& entries = lists[k]->Entries();
    for (const int row : entries.TickedRows()) kept.Ticked[k] << entries.Text(row);
  }
  for (const QListWidgetItem* item : lstDataSet_->selectedItems()) kept.DataSets << item->text();
  kept.Method = optShori_[0]->isChecked() ? 0 : 1;
  if (compareBase_.Source == CompareSource::ThisFile && compareBase_.DataSet < store_.DataSets.size()) {
    kept.BaseDataSet = store_.DataSets[compareBase_.DataSet].Name;
  }
  return kept;
}

void FrmOD::RestoreChoices(const KeptChoices& kept) {
  const std::array<CheckList*, 4> lists = {lstOrigin_[0], lstOrigin_[1], lstDestination_[0], lstDestination_[1]};
  for (size_t k = 0; k < lists.size(); ++k) {
    if (kept.Ticked[k].isEmpty()) continue;
    CheckListModel& entries = lists[k]->Entries();
    const QSet<QString> ticked(kept.Ticked[k].begin(), kept.Ticked[k].end());
    std::vector<int> rows;
    for (int i = 0; i < entries.Count(); ++i) {
      if (ticked.contains(entries.Text(i))) rows.push_back(i);
    }
    entries.SetTicked(rows, true);
  }
  const QSet<QString> dataSets(kept.DataSets.begin(), kept.DataSets.end());
  for (int j = 0; j < lstDataSet_->count(); ++j) {
    if (dataSets.contains(lstDataSet_->item(j)->text())) lstDataSet_->item(j)->setSelected(true);
  }
  optShori_[kept.Method == 0 ? 0 : 1]->setChecked(true);
  if (kept.BaseDataSet) {
    for (size_t j = 0; j < store_.DataSets.size(); ++j) {
      if (store_.DataSets[j].Name != *kept.BaseDataSet) continue;
      SetCompareBase(CompareBase{CompareSource::ThisFile, j, {}, {}});
      break;
    }
  }
}

void FrmOD::RereadODFile() {
  keptChoices_ = CurrentChoices();
  ReadODFileChosen(true);
  keptChoices_.reset();
}

void FrmOD::KeepBaseInMode() {
  if (compareBase_.Source != CompareSource::OtherFile || !compareBase_.Other ||
      compareBase_.Other->Decimals == decimals_) {
    return;
  }
  CompareBase base = compareBase_;
  auto other = std::make_shared<ODStore>();
  ODInputChoice choice;
  choice.Decimals = decimals_;
  ReadResult read;
  try {
    BusyPointer busy(platform_);
    read = ReadODInput(LocalPath(base.Path), *other, choice);
  } catch (const std::bad_alloc&) {
    read = ReadResult(ReadStatus::Rejected, std::string(messages::kReadOutOfMemory));
  }
  if (!read.Ok() || base.DataSet >= other->DataSets.size()) {
    SetCompareBase(CompareBase());
    return;
  }
  base.Other = std::move(other);
  SetCompareBase(std::move(base));
}

void FrmOD::SetCompareBase(CompareBase base) {
  compareBase_ = std::move(base);
  emit CompareBaseChanged(CompareStatus());
}

QString FrmOD::CompareStatus() const { return CompareStatusText(compareBase_, store_); }

void FrmOD::StartCommand() { ReportCommand(optShori_[0]->isChecked() ? ReportMethod::InOut : ReportMethod::OD); }

void FrmOD::ODTableCommand() { ReportCommand(ReportMethod::ODTable); }

void FrmOD::ReportCommand(ReportMethod method) {
  // The busy pointer goes up only once the start checks have passed; the
  // report's own warning is shown while it is still up.
  std::optional<BusyPointer> busy;
  ReportResult result;
  try {
    const ReportRequest request = SnapshotRequest(method);
    result = MakeReport(store_, groups_, request, [&] { busy.emplace(platform_); });
    if (result.Ok) {
      lastOrigin_.emplace(ReportOrigin{WorkbookTable(store_, request), CurrentWorkbookRecord(), RecipeSourceOf(request)});
      lastBlockTitles_.clear();
      for (const ReportBlock& block : result.Blocks) lastBlockTitles_ << QString::fromStdString(block.Title);
      // One line per area begins with the area, whatever the name column.
      const bool areas = method == ReportMethod::InOut && chkEachArea_->isChecked();
      DeliverReport(QString::fromStdString(result.Text),
                    method == ReportMethod::ODTable || areas || chkDataSetNameOut_->isChecked());
    }
  } catch (const std::bad_alloc&) {
    // The lists' snapshot or the clipboard's copy of a large report ran out
    // of memory: told as a report that did, with nothing on the clipboard.
    result = ReportResult();
    result.Warning = aggregation_texts::kOutOfMemory;
  }
  if (!result.Ok) platform_.ShowMessage(this, MessageStyle::Warning, QString::fromStdString(result.Warning));
  busy.reset();
  if (!result.Ok) return;
  QString success = QString::fromUtf8(window_texts::kReportOnClipboard);
  if (!result.Notice.empty()) success += u'\n' + QString::fromStdString(result.Notice);
  // Zones that only the base or a data set has, as the reads' notices are.
  if (!result.Notices.empty()) success += u'\n' + QString::fromStdString(NoticeSummary(result.Notices)).trimmed();
  if (platform_.ShowMessageWithAction(this, MessageStyle::Plain, success, QString(),
                                      QString::fromUtf8(window_texts::kShowResult))) {
    emit ResultViewRequested();
  }
}

WorkbookRecord FrmOD::CurrentWorkbookRecord() const {
  std::vector<Notice> notices = readNotices_[0];
  const QString odPath = HiddenValue(lblODFileName_), groupPath = HiddenValue(lblGroupDefFileName_);
  if (!groupPath.isEmpty()) notices.insert(notices.end(), readNotices_[1].begin(), readNotices_[1].end());
  const std::vector<Notice>& between = NoticesBetweenFiles();
  notices.insert(notices.end(), between.begin(), between.end());
  WorkbookRecord record = NewWorkbookRecord(notices);
  if (!odPath.isEmpty()) {
    std::string options;
    for (const std::string& arg : ODInputArgs(odReadAs_)) options += (options.empty() ? "" : " ") + arg;
    record.Files.push_back(ODFileRecord(LocalPath(odPath), odReadAs_, options));
  }
  if (!groupPath.isEmpty()) {
    record.Files.push_back({aggregation_texts::kRoleGroupFile, LocalPath(groupPath), "", "", true});
  }
  if (compareBase_.Source == CompareSource::OtherFile) {
    InputFileRecord base = ODFileRecord(LocalPath(compareBase_.Path), odReadAs_, "");
    base.Role = aggregation_texts::kRoleCompareFile;
    record.Files.push_back(base);
  }
  return record;
}

// Index 0 is the OD file row, 1 the group definition row. An empty path is not filtered out here:
// LaunchDocument answers it with kLaunchFileNotFound, and OpenDocument shows that message.
void FrmOD::ShowFileCommand(int index) {
  if (index != 0 && index != 1) return;
  const QLabel* label = index == 0 ? lblODFileName_ : lblGroupDefFileName_;
  (void)OpenDocument(platform_, this, HiddenValue(label));
}

void FrmOD::HelpCommand() {
  const QString path = platform_.ProgramDirectory() + u'/' + QString::fromUtf8(window_texts::kHelpDocumentName);
  // Where the desktop has no program for text files, after its message the
  // document is shown all the same, in the program's own viewer.
  if (!OpenDocument(platform_, this, path)) (void)ShowHelpViewer(this, path);
}

void FrmOD::DeliverReport(const QString& text, bool rowHeadings) {
  platform_.SetClipboardText(text);
  emit ReportDelivered(text, rowHeadings);
}

// window() is the top-level window, so when the form sits inside the main window this closes the
// main window and not just the form.
void FrmOD::EndCommand() { window()->close(); }

}  // namespace corvane
