/*
 * Shows the find feature as a non-modal dialog. FoundRowsModel presents a list of FindRow values
 * as a five-column table, and FindDialog lays out the source label, the pattern field, the result
 * list, a status line and a queue button. Typing, Enter, activating a row, the button and Escape
 * are all passed to the embedded FindController. The controller answers through the FindView
 * overrides: it opens or closes the dialog, replaces the rows and sets the texts. Rows are only
 * ever replaced as a whole, so the model keeps its own copy and never holds part of an update.
 */
#include "ui/find_dialog.h"

#include <QBrush>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "ui/beside_window.h"
#include "ui/main_window.h"
#include "window/find_texts.h"

namespace velmarine::ui {

using window::FindRow;
using window::WindowController;
using window::WindowMessage;
namespace find_texts = window::find_texts;

namespace {

// Converts by length, not by a terminator, so a view that is not null-terminated still converts
// whole; the size is cast to Qt's signed size type.
QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Header captions in display order; its size fixes columnCount, and data maps column 0 to Path, 1
// to Entry, 2 to Blocks, 3 to Type and any other column to Mark.
constexpr std::array<std::string_view, 5> kColumns = {find_texts::kPathColumn, find_texts::kEntryColumn,
                                                      find_texts::kBlocksColumn, find_texts::kTypeColumn,
                                                      find_texts::kStateColumn};

}  // namespace

void FoundRowsModel::SetRows(const std::vector<FindRow>& rows) {
  // A reset rather than insert and remove signals: the whole list is replaced, so attached views
  // drop their selection and ask for every row again.
  beginResetModel();
  rows_ = rows;
  endResetModel();
}

int FoundRowsModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the invisible root has children, and a valid parent reports none, so the
  // tree view shows no expanders.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FoundRowsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(kColumns.size());
}

QVariant FoundRowsModel::data(const QModelIndex& index, int role) const {
  // Guards against stale indexes, for example one a view kept across a SetRows that shortened the
  // list.
  if (!index.isValid() || static_cast<std::size_t>(index.row()) >= rows_.size()) return {};
  const FindRow& row = rows_[static_cast<std::size_t>(index.row())];
  // A vanished row keeps its text, drawn in every column in the palette's disabled text colour.
  if (role == Qt::ForegroundRole && row.Vanished) return QBrush(QPalette().color(QPalette::Disabled, QPalette::Text));
  // Column 2 is Blocks; right alignment lines up numbers of different widths.
  if (role == Qt::TextAlignmentRole && index.column() == 2)
    return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));  // a number
  // The tooltip repeats the display text, so a path elided in the middle can still be read whole
  // by hovering over it.
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  switch (index.column()) {
    // Path is in the local file-name encoding, so it is decoded with QFile::decodeName, not with
    // the UTF-8 conversion used for the other columns.
    case 0: return QFile::decodeName(QByteArray::fromStdString(row.Path));
    case 1: return Utf8(row.Entry);
    case 2: return Utf8(row.Blocks);
    case 3: return Utf8(row.Type);
    default: return Utf8(row.Mark);
  }
}

QVariant FoundRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only horizontal display captions come from kColumns; vertical headers and other roles get an
  // empty value.
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      static_cast<std::size_t>(section) >= kColumns.size())
    return {};
  return Utf8(kColumns[static_cast<std::size_t>(section)]);
}

// Members are initialised in declaration order, so controller_ is built before any widget pointer
// is set; each widget is a child of the dialog, which owns it.
FindDialog::FindDialog(WindowController& window, QWidget* parent)
    : QDialog(parent),
      controller_(*this, window),
      source_(new QLabel(this)),
      pattern_(new QLineEdit(this)),
      model_(new FoundRowsModel(this)),
      rows_(new QTreeView(this)),
      status_(new QLabel(this)),
      queueShown_(new QPushButton(Utf8(find_texts::kQueueShownButton), this)) {
  setWindowTitle(Utf8(find_texts::kTitle));
  // Non-modal, so the main window stays usable while the dialog is open.
  setModal(false);
  resize(560, 440);
  source_->setWordWrap(true);
  source_->setTextFormat(Qt::PlainText);
  status_->setWordWrap(true);
  status_->setTextFormat(Qt::PlainText);
  auto* patternLabel = new QLabel(Utf8(find_texts::kPatternLabel), this);
  patternLabel->setBuddy(pattern_);
  rows_->setModel(model_);
  rows_->setRootIsDecorated(false);
  rows_->setUniformRowHeights(true);
  rows_->setAllColumnsShowFocus(true);
  rows_->setSelectionBehavior(QAbstractItemView::SelectRows);
  rows_->setSelectionMode(QAbstractItemView::SingleSelection);
  // With the last section not stretched, column 0 (the path) takes all the spare width and the
  // other four shrink to their contents.
  rows_->header()->setStretchLastSection(false);
  rows_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  rows_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  rows_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  rows_->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
  rows_->header()->setSectionResizeMode(4, QHeaderView::ResizeToContents);
  // A long path keeps its end, the disk's name, in view.
  rows_->setTextElideMode(Qt::ElideMiddle);
  // Not auto-default, so Enter in the pattern field is not taken by this button.
  queueShown_->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(source_);
  layout->addWidget(patternLabel);
  layout->addWidget(pattern_);
  // Stretch factor 1: the result list takes any extra height when the dialog is resized.
  layout->addWidget(rows_, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(status_, 1);
  bottom->addWidget(queueShown_);
  layout->addLayout(bottom);
  connect(queueShown_, &QPushButton::clicked, this, [this] { controller_.QueueShown(); });

  // Fires on every edit, including text set by code, and sends the whole pattern as UTF-8.
  connect(pattern_, &QLineEdit::textChanged, this,
          [this](const QString& text) { controller_.PatternChanged(text.toUtf8().toStdString()); });
  // Enter in the pattern field takes the selected row (the first when none is).
  connect(pattern_, &QLineEdit::returnPressed, this, [this] {
    // Selection is single, so there is at most one row; -1 tells the controller that none is
    // selected.
    const QModelIndexList selected = rows_->selectionModel()->selectedRows();
    controller_.Choose(selected.isEmpty() ? -1 : selected.front().row());
  });
  // Enter on a row and a double click on it.
  connect(rows_, &QTreeView::activated, this, [this](const QModelIndex& index) { controller_.Choose(index.row()); });
}

void FindDialog::OpenFind() {
  // Placed only on the first opening; later openings leave the dialog wherever the user moved it.
  if (!placed_) PlaceBesideTheWindow();
  show();
  raise();
  activateWindow();
  pattern_->setFocus();
  // With all of the old pattern selected, the first key typed replaces it.
  pattern_->selectAll();
}

void FindDialog::CloseFind() { hide(); }

// Beside the main window where the screen has room, else where it covers
// neither the listing nor the queue (PlaceFindDialog).
void FindDialog::PlaceBesideTheWindow() {
  placed_ = true;
  const QRect frame = frameGeometry();
  // Before the first show the frame geometry can be invalid or narrower than the client area; in
  // that case the client size is used.
  const QSize size = frame.isValid() && frame.width() >= width() ? frame.size() : this->size();
  // dynamic_cast gives null when the parent is not a MainWindow; the dialog moves only when
  // PlaceBeside returns a place.
  if (const auto place = PlaceBeside(dynamic_cast<MainWindow*>(parentWidget()), size, true)) move(*place);
}

// QDialog::reject is not called, so the dialog hides only when the controller calls CloseFind.
void FindDialog::reject() { controller_.Escape(); }

void FindDialog::SetFindSource(const std::string& text) { source_->setText(Utf8(text)); }

void FindDialog::ShowFoundRows(const std::vector<FindRow>& rows) { model_->SetRows(rows); }

void FindDialog::SetFindStatus(const std::string& text) { status_->setText(Utf8(text)); }

void FindDialog::Post(std::function<void()> task) {
  // Queued: the task runs on a later turn of the event loop, not inside the caller; Qt drops it if
  // the dialog is destroyed first.
  QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

void FindDialog::ShowFindMessage(const WindowMessage& message) {
  QMessageBox::Icon icon = QMessageBox::Information;
  // Any other kind keeps the information icon.
  if (message.Type == WindowMessage::Kind::Warning) icon = QMessageBox::Warning;
  if (message.Type == WindowMessage::Kind::Error) icon = QMessageBox::Critical;
  QMessageBox box(icon, Utf8(message.Title), Utf8(message.Text), QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  // exec blocks in a nested event loop until OK is pressed; the box is a child of the dialog and
  // is centred over it.
  box.exec();
}

}  // namespace velmarine::ui
