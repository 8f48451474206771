/*
 * Shows the flows of the main form's current selection over a zone file's map and keeps that
 * picture in step with the form. ReadZones loads the file and JoinToLists matches its features to
 * the zone list. Rebuild then turns Input() into data_ and hands the canvas pointers to data_,
 * zones_ and join_, so these members have to outlive its use of them. Changes to ticks, choices or
 * the comparison base go through one short timer to Rebuild, while a new OD or zone file joins
 * again first. The canvas caches a layout made on demand, drops it when data, size or view change,
 * and sends a click on a zone back to the form's lists through ToggleZone.
 */
#include "map_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

#include "aggregation/list_contents.h"
#include "aggregation/map_texts.h"
#include "busy_pointer.h"
#include "check_list.h"
#include "core/messages/messages.h"
#include "core/notices/notices.h"
#include "drawing/map_painter.h"
#include "frm_od.h"
#include "platform.h"
#include "window_texts.h"

namespace corvane {
namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// The order of the captions matters: the readers of these boxes use currentIndex() as a position
// in a table or cast it to an enum, so a caption moved here has to move there too.
QComboBox* Choices(QWidget* parent, std::initializer_list<const char*> captions, const char* name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromUtf8(name));
  for (const char* caption : captions) box->addItem(Text(caption));
  return box;
}

// The sign comes off before grouping because GroupedDigits is given an unsigned value. It is put
// back as a true minus sign, not a hyphen.
QString Grouped(int64_t value) {
  const std::string digits = messages::GroupedDigits(static_cast<uint64_t>(value < 0 ? -value : value));
  return QString::fromStdString((value < 0 ? "−" : "") + digits);
}

constexpr double kZoomStep = 1.25;

}  // namespace

MapWindow::MapWindow(FrmOD& form, Platform& platform, QWidget* parent)
    : QWidget(parent, Qt::Window), form_(form), platform_(platform) {
  setObjectName(QStringLiteral("frmMap"));
  setWindowTitle(Text(window_texts::kMapTitle));
  auto* controls = new QHBoxLayout;
  const auto label = [&](const char* caption) { controls->addWidget(new QLabel(Text(caption), this)); };
  dataSet_ = new QComboBox(this);
  dataSet_->setObjectName(QStringLiteral("cboMapDataSet"));
  label(window_texts::kMapDataSet);
  controls->addWidget(dataSet_);
  cutKind_ = Choices(this, {window_texts::kMapCutTop, window_texts::kMapCutMin, window_texts::kMapCutShare}, "cboMapCut");
  cutValue_ = new QDoubleSpinBox(this);
  cutValue_->setObjectName(QStringLiteral("spnMapCut"));
  cutValue_->setDecimals(0);
  cutValue_->setRange(0, 1e9);
  cutValue_->setValue(500);
  label(window_texts::kMapCut);
  controls->addWidget(cutKind_);
  controls->addWidget(cutValue_);
  // Input() casts the index of this box straight to MapFill, so the captions have to follow the
  // order of that enum.
  fill_ = Choices(this, {window_texts::kMapFillNone, window_texts::kMapFillInflow, window_texts::kMapFillOutflow,
                         window_texts::kMapFillNet, window_texts::kMapFillOwn},
                  "cboMapFill");
  label(window_texts::kMapFill);
  controls->addWidget(fill_);
  width_ = Choices(this, {window_texts::kMapWidthSqrt, window_texts::kMapWidthLinear}, "cboMapWidth");
  label(window_texts::kMapWidth);
  controls->addWidget(width_);
  field_ = new QComboBox(this);
  field_->setObjectName(QStringLiteral("cboMapField"));
  label(window_texts::kMapField);
  controls->addWidget(field_);
  encoding_ = Choices(this, {window_texts::kMapEncodingAuto, "CP932", "UTF-8"}, "cboMapEncoding");
  label(window_texts::kMapEncoding);
  controls->addWidget(encoding_);
  controls->addStretch(1);
  auto* save = new QPushButton(Text(window_texts::kMapSave), this);
  save->setObjectName(QStringLiteral("cmdMapSave"));
  controls->addWidget(save);

  notices_ = new QLabel(this);
  notices_->setObjectName(QStringLiteral("lblMapNotices"));
  notices_->setWordWrap(true);
  notices_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  canvas_ = new MapCanvas(*this);
  auto* column = new QVBoxLayout(this);
  column->addLayout(controls);
  column->addWidget(notices_);
  column->addWidget(canvas_, 1);
  resize(1100, 760);

  // Many ticks at once (a group cleared, a finder's search ticked) draw once.
  rebuild_ = new QTimer(this);
  // start() on a running timer begins the 30 ms again, so a burst of changes leads to one Rebuild,
  // 30 ms after the last of them.
  rebuild_->setSingleShot(true);
  rebuild_->setInterval(30);
  connect(rebuild_, &QTimer::timeout, this, &MapWindow::Rebuild);
  const auto later = [this] { rebuild_->start(); };
  // Both origin lists and both destination lists are watched: dataChanged reports altered entries,
  // modelReset a list filled anew.
  for (size_t list = 0; list < 2; ++list) {
    for (CheckList* checks : {form_.OriginList(list), form_.DestinationList(list)}) {
      connect(&checks->Entries(), &QAbstractItemModel::dataChanged, this, later);
      connect(&checks->Entries(), &QAbstractItemModel::modelReset, this, later);
    }
  }
  // A read may change data sets and zones alike, so the box and the join are renewed before
  // Rebuild, which compares the join with the zone names. It runs at once rather than through the
  // timer, and the view returns to the whole map.
  connect(&form_, &FrmOD::ReadEnded, this, [this] {
    FillDataSets();
    JoinToLists();
    canvas_->ResetView();
    Rebuild();
  });
  connect(&form_, &FrmOD::CompareBaseChanged, this, later);
  for (QComboBox* box : {dataSet_, cutKind_, fill_, width_}) connect(box, &QComboBox::currentIndexChanged, this, later);
  connect(cutValue_, &QDoubleSpinBox::valueChanged, this, later);
  connect(cutKind_, &QComboBox::currentIndexChanged, this, [this](int kind) {
    // Each kind starts at its usual value: the top 500, 100 trips, 90 %.
    static constexpr double kStarts[] = {500, 100, 90};
    // Decimals and range are set before the value, because the spin box rounds and clamps what it
    // is given. Going from the share (90, range 0 to 100) back to the top pairs, 500 would be cut
    // to 100 if the range were still the old one.
    cutValue_->setDecimals(kind == 2 ? 1 : 0);
    cutValue_->setRange(0, kind == 2 ? 100 : 1e9);
    cutValue_->setValue(kStarts[kind]);
  });
  // Another field can match the zones differently, so a redraw alone is not enough: the join is
  // made again first.
  connect(field_, &QComboBox::currentIndexChanged, this, [this] {
    JoinToLists();
    Rebuild();
  });
  // The encoding matters only while the file is read, so the same path is read again; with no file
  // open the choice waits for the next ReadZones.
  connect(encoding_, &QComboBox::currentIndexChanged, this, [this] {
    if (HasZones()) ReadZones(zonesPath_);
  });
  connect(save, &QPushButton::clicked, this, &MapWindow::SaveMapCommand);
  FillDataSets();
}

MapWindow::~MapWindow() = default;

bool MapWindow::ReadZones(const QString& path) {
  static constexpr ZoneTextEncoding kEncodings[] = {ZoneTextEncoding::Auto, ZoneTextEncoding::Cp932, ZoneTextEncoding::Utf8};
  // The file is read into a local, so a failed read leaves zones_, the path and the title as they
  // were.
  ZoneFile file;
  ReadResult read;
  {
    // The inner scope ends the busy pointer before a message box can open.
    BusyPointer busy(platform_);
    read = ReadZoneFile(path.toStdString(), file, kEncodings[std::max(0, encoding_->currentIndex())]);
  }
  if (!read.Ok()) {
    platform_.ShowMessage(this, MessageStyle::Warning, QString::fromStdString(read.Message).trimmed());
    return false;
  }
  zones_ = std::move(file);
  zonesPath_ = QFileInfo(path).absoluteFilePath();
  setWindowTitle(Text(window_texts::kMapTitle) + QStringLiteral(" - ") + QFileInfo(path).fileName());
  // Without the blocker, clearing and filling the box would set off a join and a redraw for a
  // half-filled list. JoinToLists and Rebuild are called once below instead.
  const QSignalBlocker blocker(field_);
  const QString kept = field_->currentText();
  field_->clear();
  field_->addItem(Text(window_texts::kMapFieldAuto));
  for (const std::string& name : zones_.Fields) field_->addItem(QString::fromStdString(name));
  // Position 0 is the automatic entry, already current after the refill. The field chosen before
  // is kept if the new file has one of that name; otherwise the choice falls back to automatic.
  if (const int at = field_->findText(kept); at > 0) field_->setCurrentIndex(at);
  JoinToLists();
  canvas_->ResetView();
  Rebuild();
  return true;
}

// The choice is kept by name, since positions may shift between reads. A name that is gone leaves
// the first entry current. Signals are blocked, so the caller has to redraw.
void MapWindow::FillDataSets() {
  const QSignalBlocker blocker(dataSet_);
  const QString kept = dataSet_->currentText();
  dataSet_->clear();
  for (const DataSetInfo& d : form_.Store().DataSets) dataSet_->addItem(QString::fromStdString(d.Name));
  if (const int at = dataSet_->findText(kept); at >= 0) dataSet_->setCurrentIndex(at);
}

void MapWindow::JoinToLists() {
  ListContents contents = BuildListContents(form_.Store(), form_.Groups());
  zoneNames_ = std::move(contents.ZoneNames);
  zoneTexts_ = std::move(contents.ZoneTexts);
  // The old join goes first, so that without zones, or after a failed join, no match to earlier
  // lists remains.
  join_ = ZoneJoin();
  notices_->clear();
  if (!HasZones()) return;
  // Index 0 is the automatic entry and is passed on as an empty field name; its caption is display
  // text, not a field.
  const std::string field = field_->currentIndex() > 0 ? field_->currentText().toStdString() : std::string();
  std::string message;
  if (!JoinZones(zones_, zoneNames_, ZoneLabelsOf(form_.Store(), zoneNames_), field, join_, message)) {
    notices_->setText(QString::fromStdString(message).trimmed());
    return;
  }
  QStringList lines;
  for (const Notice& notice : ZoneJoinNotices(join_, zonesPath_.toStdString())) {
    lines << Text(window_texts::kMapNoticePrefix) + QString::fromStdString(NoticeLine(notice));
  }
  notices_->setText(lines.join(u'\n'));
}

MapInput MapWindow::Input() const {
  MapInput input;
  // The ticks and the comparison base come from the same snapshot an OD table report would be made
  // from, so map and table rest on one selection.
  const ReportRequest request = form_.SnapshotRequest(ReportMethod::ODTable);
  input.Store = &form_.Store();
  input.Groups = &form_.Groups();
  input.Lists = request.Lists;
  input.DataSet = std::max(0, dataSet_->currentIndex());
  input.Base = request.Options.Compare.Base;
  input.BaseDataSet = static_cast<int32_t>(request.Options.Compare.DataSet);
  input.Zones = &zones_;
  input.Join = &join_;
  input.ZoneNames = zoneNames_;
  input.ZoneTexts = zoneTexts_;
  static constexpr MapCutKind kCuts[] = {MapCutKind::Top, MapCutKind::Min, MapCutKind::Share};
  input.Cut = {kCuts[std::max(0, cutKind_->currentIndex())], cutValue_->value()};
  input.Fill = static_cast<MapFill>(std::max(0, fill_->currentIndex()));
  input.Width = width_->currentIndex() == 1 ? MapWidth::Linear : MapWidth::Sqrt;
  const auto name = [](const QString& path) { return QFileInfo(path).fileName().toStdString(); };
  const WorkbookRecord record = form_.CurrentWorkbookRecord();
  // Source lines follow the order of the record, and the zone file, which is added separately,
  // comes last.
  for (const InputFileRecord& file : record.Files) {
    if (file.Role == aggregation_texts::kRoleODFile) input.SourceFiles.push_back(map_texts::ODFileLine(FileNameOf(file.Path)));
    if (file.Role == aggregation_texts::kRoleGroupFile) input.SourceFiles.push_back(map_texts::GroupFileLine(FileNameOf(file.Path)));
  }
  input.SourceFiles.push_back(map_texts::ZoneFileLine(name(zonesPath_)));
  return input;
}

void MapWindow::Rebuild() {
  // A direct call also covers any change still waiting on the timer, so the pending run is
  // cancelled.
  rebuild_->stop();
  // Drawing needs a zone file, at least one data set and a join with exactly one entry per zone
  // name. Failing that, the canvas gets null pointers and shows its text instead of a map.
  if (!HasZones() || form_.Store().DataSets.empty() || join_.Features.size() != zoneNames_.size()) {
    data_ = MapData();
    canvas_->SetMap(nullptr, nullptr, nullptr);
    return;
  }
  data_ = BuildMapData(Input());
  // The address of data_ is the same as before, but SetMap is still needed: it drops the layout
  // made from the old contents.
  canvas_->SetMap(&data_, &zones_, &join_);
}

QString MapWindow::PairText(size_t pair) const {
  // `pair` has to come from a layout of the present data_; at() throws for a position out of
  // range.
  const MapPair& p = data_.Pairs.at(pair);
  const QString from = QString::fromStdString(data_.Origins[static_cast<size_t>(p.Origin)].Text);
  const QString to = QString::fromStdString(data_.Destinations[static_cast<size_t>(p.Destination)].Text);
  QString text = from + QStringLiteral(" → ") + to + QStringLiteral(": ") + Grouped(p.Value);
  // A flow within one zone has no way back, so it gets a single line.
  if (from != to) text += u'\n' + to + QStringLiteral(" → ") + from + QStringLiteral(": ") + Grouped(data_.ValueBack(p));
  return text;
}

// Only the first origin or destination list is changed. No redraw is started here; that is left to
// the list signals connected in the constructor.
void MapWindow::ToggleZone(int32_t zone, bool destination) {
  CheckListModel& list = (destination ? form_.DestinationList(0) : form_.OriginList(0))->Entries();
  if (zone < 0 || zone >= list.Count()) return;
  list.SetTicked(zone, !list.Ticked(zone));
}

void MapWindow::SaveMapCommand() {
  if (data_.Origins.empty() && data_.Destinations.empty()) {
    platform_.ShowMessage(this, MessageStyle::Warning, Text(window_texts::kMapNothingToSave));
    return;
  }
  const QString start = QFileInfo(zonesPath_).absolutePath() + u'/' + Text(window_texts::kMapDefaultName);
  const auto chosen = platform_.ChooseSaveFile(this, start, Text(window_texts::kMapSaveTitle),
                                               {Text(window_texts::kMapFormatPng), Text(window_texts::kMapFormatSvg),
                                                Text(window_texts::kMapFormatPdf)},
                                               {QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("pdf")}, 0);
  if (!chosen) return;
  // A default MapView is used, so the saved picture does not follow the zoom and pan on screen.
  const MapLayout layout = LayoutMap(data_, zones_, join_, MapView());
  std::string message;
  BusyPointer busy(platform_);
  if (!SaveMapPicture(layout, chosen->FullPath.toStdString(), data_.Caption, message)) {
    platform_.ShowMessage(this, MessageStyle::Warning, QString::fromStdString(message).trimmed());
  }
}

MapCanvas::MapCanvas(MapWindow& window) : QWidget(&window), window_(window) {
  setObjectName(QStringLiteral("picMap"));
  // Without tracking, Qt sends move events only while a button is held, and hovering would show no
  // tooltip.
  setMouseTracking(true);
  setMinimumSize(320, 240);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void MapCanvas::SetMap(const MapData* data, const ZoneFile* zones, const ZoneJoin* join) {
  data_ = data;
  zones_ = zones;
  join_ = join;
  Relayout();
  update();
}

// Made on first need and kept until Relayout(). The size is taken here, just before use, so a
// resize only has to drop the cache. The reference returned is good only until the next
// Relayout().
const MapLayout& MapCanvas::Layout() {
  if (!layout_) {
    view_.Width = width();
    view_.Height = height();
    layout_ = data_ != nullptr ? LayoutMap(*data_, *zones_, *join_, view_) : MapLayout();
  }
  return *layout_;
}

void MapCanvas::ResetView() {
  view_.Zoom = 1;
  view_.Pan = {};
  Relayout();
  update();
}

void MapCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (data_ == nullptr) {
    painter.fillRect(rect(), Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, QString::fromUtf8(window_texts::kMapNoZones));
    return;
  }
  // The null check also serves grab() in mouseMoveEvent: it paints through here when dragged_ is
  // set but the picture is not there yet, and so gets the real map.
  if (dragFrom_ && dragged_ && !dragPicture_.isNull()) {
    // While dragging, the picture drawn before moves as it is; it is drawn
    // anew where the drag ends.
    painter.fillRect(rect(), Qt::white);
    // The picture already contains the pan at the start of the drag, so only the difference is
    // applied: from pan 40 to 65 it is drawn at 25.
    painter.drawPixmap(QPointF(view_.Pan.X - panFrom_.X, view_.Pan.Y - panFrom_.Y), dragPicture_);
    return;
  }
  PaintMap(painter, Layout());
}

void MapCanvas::resizeEvent(QResizeEvent*) { Relayout(); }

void MapCanvas::wheelEvent(QWheelEvent* event) {
  // One wheel notch is 120 units. Finer devices send less, so steps may be a fraction.
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0) return;
  // Zoomed about the pointer: the point under it stays where it is.
  const MapLayout& before = Layout();
  const double midX = (before.Clip[0].X + before.Clip[1].X) / 2, midY = (before.Clip[0].Y + before.Clip[1].Y) / 2;
  // Two notches up give 1.5625, one notch down 0.8.
  const double factor = std::pow(kZoomStep, steps);
  const QPointF at = event->position();
  // With the middle at 400, the pointer at 500, no pan and factor 1.25, the pan becomes 500 - 125
  // - 400 = -25. The point 100 right of the middle then lands at 400 - 25 + 125 = 500, where it
  // was.
  view_.Pan = {at.x() - (at.x() - midX - view_.Pan.X) * factor - midX, at.y() - (at.y() - midY - view_.Pan.Y) * factor - midY};
  view_.Zoom = std::clamp(view_.Zoom * factor, 0.2, 200.0);
  Relayout();
  update();
}

void MapCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragFrom_ = event->position();
  panFrom_ = view_.Pan;
  dragged_ = false;
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (dragFrom_) {
    const QPointF moved = event->position() - *dragFrom_;
    // Below 4 pixels the press still counts as a click: a move of (2, 3) is about 3.6 and stays
    // one, (3, 3) is about 4.2 and starts a drag. Once started, a drag stays one even if the
    // pointer returns.
    if (!dragged_ && std::hypot(moved.x(), moved.y()) >= 4) {
      dragged_ = true;
      // Grabbed before the pan changes below, so that the picture matches panFrom_.
      dragPicture_ = grab();
    }
    if (dragged_) {
      // Always counted from the start of the drag, so rounding does not add up. The layout is left
      // alone until the button is released, which keeps each move cheap.
      view_.Pan = {panFrom_.X + moved.x(), panFrom_.Y + moved.y()};
      update();
    }
    return;
  }
  if (data_ == nullptr) return;
  const auto pair = PairAt(Layout(), {event->position().x(), event->position().y()}, 3);
  if (pair) {
    QToolTip::showText(event->globalPosition().toPoint(), window_.PairText(*pair), this);
  } else {
    QToolTip::hideText();
  }
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragFrom_) return;
  // Cleared before the repaint, so paintEvent draws the map in full again rather than the moved
  // picture.
  dragFrom_.reset();
  dragPicture_ = QPixmap();
  if (dragged_) {
    Relayout();
    update();
    return;
  }
  if (data_ == nullptr) return;
  // Reached only when the press did not become a drag, so panning never ticks a zone.
  if (const auto zone = ZoneAt(Layout(), {event->position().x(), event->position().y()})) {
    window_.ToggleZone(*zone, event->modifiers().testFlag(Qt::ShiftModifier));
  }
}

}  // namespace corvane
