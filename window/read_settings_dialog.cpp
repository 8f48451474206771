#include "read_settings_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/formats/read_file.h"
#include "window_texts.h"

namespace corvane {
namespace {

// The roles in the order the drop-downs offer them.
constexpr LongRole kRoles[] = {LongRole::Origin, LongRole::OriginName, LongRole::Destination, LongRole::DestinationName,
                               LongRole::DataSet, LongRole::Value, LongRole::Split, LongRole::Unused};

int RoleIndex(LongRole role) {
  const auto* at = std::find(std::begin(kRoles), std::end(kRoles), role);
  return at == std::end(kRoles) ? static_cast<int>(std::size(kRoles)) - 1 : static_cast<int>(at - std::begin(kRoles));
}

}  // namespace

ReadSettingsDialog::ReadSettingsDialog(const QString& path, const ODInputChoice& current, QWidget* parent)
    : QDialog(parent), base_(current), choice_(current.Columns) {
  setObjectName(QStringLiteral("readSettingsDialog"));
  setWindowTitle(QString::fromUtf8(window_texts::kReadSettingsTitle));

  SystemError error;
  const std::string localPath = path.toStdString();
  if (auto source = FileByteSource::Open(localPath, error)) {
    head_ = PreviewHead(*source);
    if (source->ReadError()) openProblem_ = CannotOpenMessage(localPath, source->ReadError());
  } else {
    openProblem_ = CannotOpenMessage(localPath, error);
  }

  auto* file = new QLabel(QFileInfo(path).fileName(), this);
  file->setObjectName(QStringLiteral("lblReadSettingsFile"));
  spnHeaderLine_ = new QSpinBox(this);
  spnHeaderLine_->setObjectName(QStringLiteral("spnHeaderLine"));
  auto* headerLabel = new QLabel(QString::fromUtf8(window_texts::kReadSettingsHeaderLine), this);
  headerLabel->setBuddy(spnHeaderLine_);
  auto* rolesLabel = new QLabel(QString::fromUtf8(window_texts::kReadSettingsRoles).arg(kLinesShown), this);
  tblLines_ = new QTableWidget(this);
  tblLines_->setObjectName(QStringLiteral("tblReadSettingsLines"));
  tblLines_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tblLines_->horizontalHeader()->setVisible(false);
  lblCounts_ = new QLabel(this);
  lblCounts_->setObjectName(QStringLiteral("lblReadSettingsCounts"));
  lblCounts_->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setObjectName(QStringLiteral("cmdReadSettingsOk"));
  ok_->setText(QString::fromUtf8(window_texts::kReadSettingsRead));
  buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8(window_texts::kReadSettingsCancel));

  auto* headerRow = new QHBoxLayout;
  headerRow->addWidget(headerLabel);
  headerRow->addWidget(spnHeaderLine_);
  headerRow->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(file);
  layout->addLayout(headerRow);
  layout->addWidget(rolesLabel);
  layout->addWidget(tblLines_, 1);
  layout->addWidget(lblCounts_);
  layout->addWidget(buttons);
  resize(720, 520);

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(spnHeaderLine_, &QSpinBox::valueChanged, this, &ReadSettingsDialog::HeaderLineChanged);
  Update(choice_);
}

QComboBox* ReadSettingsDialog::RoleBox(int c) const {
  return c >= 0 && static_cast<size_t>(c) < roles_.size() ? roles_[static_cast<size_t>(c)] : nullptr;
}

ODInputChoice ReadSettingsDialog::Chosen() const {
  ODInputChoice chosen = base_;
  chosen.Format = ODFormat::Long;
  chosen.Layout = LongLayout::Auto;
  chosen.Columns = choice_;
  return chosen;
}

void ReadSettingsDialog::Update(const LongColumnChoice& choice) {
  updating_ = true;
  choice_ = choice;
  preview_ = openProblem_.empty() ? PreviewLongTable(head_, LongLayout::Auto, choice_) : LongPreview();
  const LongSample& sample = preview_.Sample;
  const LongColumns& columns = preview_.Columns;

  // The header line: as chosen, else where the reader found it.
  spnHeaderLine_->setRange(1, static_cast<int>(std::max<size_t>(sample.Lines.size(), 1)));
  spnHeaderLine_->setValue(choice_.HeaderLine > 0 ? static_cast<int>(choice_.HeaderLine)
                                                  : static_cast<int>(preview_.Found ? columns.Header + 1 : 1));
  spnHeaderLine_->setEnabled(!sample.Lines.empty());

  // The table: the drop-downs in the first row, then the lines.
  const size_t shown = std::min<size_t>(sample.Lines.size(), kLinesShown);
  size_t width = columns.Roles.size();
  for (size_t i = 0; i < shown; ++i) width = std::max(width, sample.Lines[i].size());
  tblLines_->clear();
  roles_.clear();
  tblLines_->setColumnCount(static_cast<int>(width));
  tblLines_->setRowCount(static_cast<int>(shown) + 1);
  QStringList lineNumbers{QString()};
  for (size_t i = 0; i < shown; ++i) lineNumbers << QString::number(i + 1);
  tblLines_->setVerticalHeaderLabels(lineNumbers);
  for (size_t c = 0; c < columns.Roles.size(); ++c) {
    auto* box = new QComboBox(tblLines_);
    box->setObjectName(QStringLiteral("cboRole(%1)").arg(c));
    for (const LongRole role : kRoles) box->addItem(QString::fromUtf8(LongRoleName(role).data(), static_cast<qsizetype>(LongRoleName(role).size())));
    box->setCurrentIndex(RoleIndex(columns.Roles[c]));
    connect(box, &QComboBox::activated, this, [this, c] { RolesChanged(c); });
    tblLines_->setCellWidget(0, static_cast<int>(c), box);
    roles_.push_back(box);
  }
  for (size_t i = 0; i < shown; ++i) {
    const std::vector<std::string>& cells = sample.Lines[i];
    for (size_t c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(QString::fromStdString(cells[c]));
      if (preview_.Found && i >= columns.Top && i <= columns.Header) {
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
      }
      tblLines_->setItem(static_cast<int>(i) + 1, static_cast<int>(c), item);
    }
  }
  tblLines_->resizeColumnsToContents();
  // Each drop-down whole: its column and its row as large as it needs.
  for (size_t c = 0; c < roles_.size(); ++c) {
    const int column = static_cast<int>(c);
    tblLines_->setColumnWidth(column, std::max(tblLines_->columnWidth(column), roles_[c]->sizeHint().width()));
  }
  if (!roles_.empty()) tblLines_->setRowHeight(0, roles_.front()->sizeHint().height());

  // What reading the lines gives, or why they cannot be read.
  QString counts;
  if (!openProblem_.empty()) {
    counts = QString::fromStdString(openProblem_).trimmed();
  } else if (!preview_.Message.empty()) {
    counts = QString::fromStdString(preview_.Message).trimmed();
  } else {
    counts = QString::fromUtf8(window_texts::kReadSettingsCounts)
                 .arg(sample.Lines.size())
                 .arg(preview_.Zones)
                 .arg(preview_.DataSets);
  }
  lblCounts_->setText(counts);
  ok_->setEnabled(openProblem_.empty() && preview_.Found && preview_.Message.empty());
  updating_ = false;
}

void ReadSettingsDialog::RolesChanged(size_t changed) {
  if (updating_) return;
  std::vector<LongRole> roles;
  for (QComboBox* box : roles_) roles.push_back(kRoles[std::clamp(box->currentIndex(), 0, static_cast<int>(std::size(kRoles)) - 1)]);
  // A role of one column goes to the column just given it.
  const LongRole role = roles[changed];
  if (role != LongRole::Value && role != LongRole::Unused) {
    for (size_t c = 0; c < roles.size(); ++c) {
      if (c != changed && roles[c] == role) roles[c] = LongRole::Unused;
    }
  }
  // The header stays where it stands now, so that the roles keep to their columns.
  const int64_t header = choice_.HeaderLine > 0 ? choice_.HeaderLine
                                                : static_cast<int64_t>(preview_.Columns.Header + 1);
  Update(ChoiceOfRoles(preview_.Columns, roles, header));
}

void ReadSettingsDialog::HeaderLineChanged(int line) {
  if (updating_) return;
  // Another header: its columns are guessed afresh.
  LongColumnChoice choice;
  choice.HeaderLine = line;
  Update(choice);
}

}  // namespace corvane
