// 「地図」: the desire lines of the main window's selection over the zones
// of a 「地区の形」 file, redrawn as the ticks change. Pan with the mouse,
// zoom with the wheel; hovering a line shows its pair both ways; clicking
// a zone ticks it on the origin list (Shift: the destination list);
// 「地図を保存…」 writes PNG (300 dpi), SVG or PDF.
#pragma once

#include <QWidget>

#include <memory>
#include <optional>

#include "aggregation/map_picture.h"
#include "core/formats/zone_file.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QTimer;

namespace corvane {

class FrmOD;
class MapCanvas;
class Platform;

class MapWindow final : public QWidget {
  Q_OBJECT

 public:
  // `form` and `platform` must outlive the window.
  MapWindow(FrmOD& form, Platform& platform, QWidget* parent = nullptr);
  ~MapWindow() override;

  // Reads the zone file at `path` with the encoding chosen; on failure the
  // message is shown and the zones read before stay. True when read.
  bool ReadZones(const QString& path);
  bool HasZones() const { return !zonesPath_.isEmpty(); }
  const QString& ZonesPath() const { return zonesPath_; }

  // Draws again from the form's selection as it stands.
  void Rebuild();
  void SaveMapCommand();

  // What is drawn now, for the tests.
  const MapData& Data() const { return data_; }
  const ZoneJoin& Join() const { return join_; }
  MapCanvas& Canvas() const { return *canvas_; }
  // The tooltip text of the drawn pair `pair` (a position in Data().Pairs).
  QString PairText(size_t pair) const;
  // Ticks or unticks zone `zone` (in the zone list) on the origin list, or
  // on the destination list.
  void ToggleZone(int32_t zone, bool destination);

 private:
  void FillDataSets();
  void JoinToLists();
  MapInput Input() const;

  FrmOD& form_;
  Platform& platform_;
  QString zonesPath_;
  ZoneFile zones_;
  ZoneJoin join_;
  MapData data_;
  std::vector<std::string> zoneNames_;
  std::vector<std::string> zoneTexts_;  // as the lists show them
  QComboBox* dataSet_ = nullptr;
  QComboBox* field_ = nullptr;
  QComboBox* encoding_ = nullptr;
  QComboBox* cutKind_ = nullptr;
  QDoubleSpinBox* cutValue_ = nullptr;
  QComboBox* fill_ = nullptr;
  QComboBox* width_ = nullptr;
  QLabel* notices_ = nullptr;
  MapCanvas* canvas_ = nullptr;
  QTimer* rebuild_ = nullptr;
};

// The drawing area: the layout fitted to its size, moved and zoomed.
class MapCanvas final : public QWidget {
  Q_OBJECT

 public:
  explicit MapCanvas(MapWindow& window);
  void SetMap(const MapData* data, const ZoneFile* zones, const ZoneJoin* join);
  const MapLayout& Layout();
  void ResetView();
  double Zoom() const { return view_.Zoom; }
  MapPoint Pan() const { return view_.Pan; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Relayout() { layout_.reset(); }

  MapWindow& window_;
  const MapData* data_ = nullptr;
  const ZoneFile* zones_ = nullptr;
  const ZoneJoin* join_ = nullptr;
  MapView view_;
  std::optional<MapLayout> layout_;
  // A drag: where it started, the pan then, and the picture moved meanwhile.
  std::optional<QPointF> dragFrom_;
  MapPoint panFrom_;
  bool dragged_ = false;
  QPixmap dragPicture_;
};

}  // namespace corvane
