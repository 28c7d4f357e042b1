/*
 * Shows one list through a single proxy, BrowserRows, whose source is switched between the places
 * model, filled at construction, and FolderRows for an opened folder. OpenTopLevel and OpenFolder
 * both clear the pending item, call ShowRows and emit Changed. A row to select after opening waits
 * in pendingItem_ and is retried on each load or insertion until it is listed. listingVersion_
 * counts changes to the shown rows, so a double click that began on other rows is dropped.
 */
#include "ui/file_browser.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStorageInfo>
#include <QStyle>
#include <QTimer>

#include "ui/qt_text.h"
#include "window/browser_places.h"
#include "window/window_layout.h"
#include "window/window_texts.h"

namespace velmarine::ui {

using window::BrowserPlaces;
using window::BrowserStep;
using window::CanListFolder;
using window::IsBrowsableArchive;
using window::kBrowserColumnWidth;
using window::OpenFolderRow;
namespace window_texts = window::window_texts;

namespace {

QString WithSeparator(QString directory) {
  if (!directory.endsWith(QLatin1Char('/'))) directory += QLatin1Char('/');
  return directory;
}

}  // namespace

QVariant BrowserRows::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && section == 0) {
    if (role == Qt::DisplayRole) return Utf8(window_texts::kBrowserHeaderLines);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
  }
  return QSortFilterProxyModel::headerData(section, orientation, role);
}

QVariant BrowserRows::data(const QModelIndex& index, int role) const {
  if (role == Qt::ToolTipRole) return Utf8(window_texts::kBrowserToolTip);
  return QSortFilterProxyModel::data(index, role);
}

FileBrowser::FileBrowser(QWidget* parent) : QTableView(parent) {
  setModel(&rows_);

  setShowGrid(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setTabKeyNavigation(false);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(17);
  horizontalHeader()->setDefaultSectionSize(kBrowserColumnWidth);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionsClickable(false);
  setToolTip(Utf8(window_texts::kBrowserToolTip));

  events_ = new RowEvents(this);
  connect(events_, &RowEvents::Changed, this, &FileBrowser::Changed);
  // Folder rows open in place; any other row is reported as FileDoubleClicked for the owner to
  // handle.
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (!index.isValid()) return;
    if (IsFolderRow(index)) {
      OpenRow(index);
    } else {
      emit FileDoubleClicked();
    }
  });
  // Either signal may bring the pending row, so both retry the selection.
  connect(&files_, &FolderRows::Loaded, this, [this] { SelectPendingItem(); });
  connect(&rows_, &QAbstractItemModel::rowsInserted, this, [this] { SelectPendingItem(); });
  // What a press lands on changes with these; rows that arrive after the last leave the shown rows where they are.
  connect(&rows_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int, int last) {
    // With 10 rows after the insert, rows 3-4 give 5 < 10 and count; a row appended at 9 gives 10
    // and does not.
    if (last + 1 < rows_.rowCount(parent)) ++listingVersion_;
  });
  connect(&rows_, &QAbstractItemModel::rowsRemoved, this, [this] { ++listingVersion_; });
  connect(&rows_, &QAbstractItemModel::layoutChanged, this, [this] { ++listingVersion_; });
  connect(&rows_, &QAbstractItemModel::modelReset, this, [this] { ++listingVersion_; });

  FillPlaces();
  OpenTopLevel();
}

std::string FileBrowser::Directory() const { return FilePath(directory_); }

std::optional<std::string> FileBrowser::SelectedText() const {
  const QModelIndexList selected = selectionModel()->selectedRows(0);
  if (selected.isEmpty()) return std::nullopt;
  return FilePath(selected.front().data(Qt::DisplayRole).toString());
}

void FileBrowser::FillPlaces() {
  std::vector<std::string> volumes;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    // Volumes that are invalid or not ready are left out of the places.
    if (volume.isValid() && volume.isReady()) volumes.push_back(FilePath(volume.rootPath()));
  }
  places_.clear();
  for (const std::string& place : BrowserPlaces(FilePath(QDir::homePath()), volumes)) {
    const QString path = FromFilePath(place);
    auto* item = new QStandardItem(path);
    item->setEditable(false);
    item->setIcon(style()->standardIcon(path == QDir::homePath() ? QStyle::SP_DirHomeIcon : QStyle::SP_DriveHDIcon));
    places_.appendRow(item);
  }
}

void FileBrowser::ShowRows(QAbstractItemModel* source, const QModelIndex& sourceRoot) {
  // A new root shows other rows without a model signal, so the count moves here as well.
  ++listingVersion_;
  // The source swap, root change and cleared selection happen with events_ quieted; the callers
  // emit a single Changed afterwards.
  events_->SetQuiet(true);
  if (rows_.sourceModel() != source) rows_.setSourceModel(source);
  setRootIndex(rows_.mapFromSource(sourceRoot));
  selectionModel()->clear();
  setColumnWidth(0, kBrowserColumnWidth);
  scrollToTop();
  events_->SetQuiet(false);
}

void FileBrowser::OpenTopLevel() {
  pendingItem_.clear();
  directory_.clear();
  ShowRows(&places_, QModelIndex());
  emit Changed();
}

void FileBrowser::OpenFolder(const QString& directory) {
  pendingItem_.clear();
  // cleanPath drops a trailing '/' and folds "..", so "/a/b/../c/" becomes "/a/c/" once the
  // separator is added back.
  directory_ = WithSeparator(QDir::cleanPath(directory));
  files_.Open(directory_);
  ShowRows(&files_, QModelIndex());
  emit Changed();
}

void FileBrowser::BrowseTo(const QString& directory, const QString& item) {
  QString bare = directory;
  while (bare.size() > 1 && bare.endsWith(QLatin1Char('/'))) bare.chop(1);
  if (directory.isEmpty() || (!CanListFolder(FilePath(directory)) && !IsBrowsableArchive(FilePath(bare)))) {
    OpenTopLevel();
  } else {
    OpenFolder(directory);
  }
  // Set after opening, because OpenTopLevel and OpenFolder clear it.
  pendingItem_ = item;
  SelectPendingItem();
}

QModelIndex FileBrowser::RowNamed(const QString& text) const {
  const QModelIndex root = rootIndex();
  for (int row = 0; row < rows_.rowCount(root); ++row) {
    const QModelIndex index = rows_.index(row, 0, root);
    if (index.data(Qt::DisplayRole).toString() == text) return index;
  }
  return {};
}

void FileBrowser::SelectPendingItem() {
  if (pendingItem_.isEmpty()) return;
  // Selected from the event loop, not from inside the model's own signal.
  QTimer::singleShot(0, this, [this] {
    if (pendingItem_.isEmpty()) return;
    const QModelIndex index = RowNamed(pendingItem_);
    // Not listed yet: the item stays pending for the next Loaded or rowsInserted.
    if (!index.isValid()) return;
    pendingItem_.clear();
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
  });
}

bool FileBrowser::IsFolderRow(const QModelIndex& index) const {
  if (rows_.sourceModel() != &files_) return true;  // every place is a folder
  return files_.IsFolder(rows_.mapToSource(index).row());
}

bool FileBrowser::OpenRow(const QModelIndex& index) {
  if (!index.isValid() || !IsFolderRow(index)) return false;
  // OpenFolderRow works out, from the current folder and the row text, what opening it means and
  // which row to select there.
  const BrowserStep step = OpenFolderRow(Directory(), FilePath(index.data(Qt::DisplayRole).toString()));
  switch (step.Type) {
    case BrowserStep::Kind::TopLevel:
      OpenTopLevel();
      pendingItem_ = FromFilePath(step.Select);
      SelectPendingItem();
      break;
    case BrowserStep::Kind::Folder:
      OpenFolder(FromFilePath(step.Folder));
      pendingItem_ = FromFilePath(step.Select);
      SelectPendingItem();
      break;
    // Nothing is opened; the view stays on the current rows.
    case BrowserStep::Kind::NotOpened: emit FolderNotOpened(FromFilePath(step.Folder)); break;
  }
  // True for a folder row even when it could not be opened, so Enter does not go on to queue it as
  // a file.
  return true;
}

void FileBrowser::keyPressEvent(QKeyEvent* event) {
  // Home and End select the first and the last row (one column: Qt would only move across columns).
  if ((event->key() == Qt::Key_Home || event->key() == Qt::Key_End) && event->modifiers() == Qt::NoModifier) {
    const int rows = rows_.rowCount(rootIndex());
    if (rows > 0) {
      // Home gives row 0 and End gives row rows - 1; with no rows the key does nothing and is not
      // passed to QTableView either.
      const QModelIndex index = rows_.index(event->key() == Qt::Key_Home ? 0 : rows - 1, 0, rootIndex());
      selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      scrollTo(index);
    }
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    const QModelIndexList selected = selectionModel()->selectedRows(0);
    if (!selected.isEmpty() && OpenRow(selected.front())) return;
    // Reached only when OpenRow returned false, that is, when the selected row is a file.
    if (!selected.isEmpty()) {  // Enter on a disk queues it, as a double click does
      emit FileDoubleClicked();
      return;
    }
  }
  // Any other key, and Enter with no row selected, gets QTableView's handling.
  QTableView::keyPressEvent(event);
}

void FileBrowser::mousePressEvent(QMouseEvent* event) {
  // Notes the rows this press saw, for the double click to compare against.
  pressVersion_ = listingVersion_;
  QTableView::mousePressEvent(event);
}

// A double click comes as its second press: the rows must be those of the first.
void FileBrowser::mouseDoubleClickEvent(QMouseEvent* event) {
  // The rows changed between the first press and this one, so the click is accepted and dropped
  // rather than landing on another row.
  if (pressVersion_ != listingVersion_) {
    event->accept();
    return;
  }
  QTableView::mouseDoubleClickEvent(event);
}

}  // namespace velmarine::ui
