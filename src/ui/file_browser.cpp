#include "ui/file_browser.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStorageInfo>
#include <QStyle>
#include <QTimer>

#include "text/name_order.h"
#include "ui/qt_text.h"
#include "window/browser_places.h"
#include "window/window_layout.h"
#include "window/window_texts.h"

namespace velmarine {

namespace {

const QString kUp = Utf8(kParentFolderRow);

QString WithSeparator(QString directory) {
  if (!directory.endsWith(QLatin1Char('/'))) directory += QLatin1Char('/');
  return directory;
}

}  // namespace

BrowserRows::BrowserRows() { setDynamicSortFilter(true); }

bool BrowserRows::filterAcceptsColumn(int sourceColumn, const QModelIndex& /*sourceParent*/) const {
  return sourceColumn == 0;  // the name; size, type and date are not shown
}

bool BrowserRows::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
  if (files == nullptr) return left.row() < right.row();  // the places keep their order
  const QString a = files->fileName(left);
  const QString b = files->fileName(right);
  if ((a == kUp) != (b == kUp)) return a == kUp;
  const bool aFolder = files->isDir(left);
  if (aFolder != files->isDir(right)) return aFolder;
  // The folder scan queues a folder's disks in this same order.
  return ListedBefore(FilePath(a), FilePath(b));
}

QVariant BrowserRows::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && section == 0) {
    if (role == Qt::DisplayRole) return Utf8(window_texts::kBrowserHeader);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
  }
  return QSortFilterProxyModel::headerData(section, orientation, role);
}

QVariant BrowserRows::data(const QModelIndex& index, int role) const {
  if (role == Qt::ToolTipRole) return Utf8(window_texts::kBrowserToolTip);
  return QSortFilterProxyModel::data(index, role);
}

FileBrowser::FileBrowser(QWidget* parent) : QTableView(parent) {
  files_.setFilter(QDir::AllDirs | QDir::Files | QDir::NoDot);
  QStringList patterns;  // QFileSystemModel ignores letter case here
  for (const std::string_view pattern : window_texts::kBrowserPatterns) patterns << Utf8(pattern);
  files_.setNameFilters(patterns);
  files_.setNameFilterDisables(false);
  files_.setReadOnly(true);
  rows_.sort(0, Qt::AscendingOrder);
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
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (!index.isValid()) return;
    if (IsFolderRow(index)) {
      OpenRow(index);
    } else {
      emit FileDoubleClicked();
    }
  });
  connect(&files_, &QFileSystemModel::directoryLoaded, this, [this] { SelectPendingItem(); });
  connect(&rows_, &QAbstractItemModel::rowsInserted, this, [this] { SelectPendingItem(); });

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
  events_->SetQuiet(true);
  if (rows_.sourceModel() != source) {
    rows_.setSourceModel(source);
    rows_.sort(0, Qt::AscendingOrder);
  }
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
  directory_ = WithSeparator(QDir::cleanPath(directory));
  QString rootPath = directory_;
  if (rootPath.size() > 1) rootPath.chop(1);
  ShowRows(&files_, files_.setRootPath(rootPath));
  emit Changed();
}

void FileBrowser::BrowseTo(const QString& directory, const QString& item) {
  if (directory.isEmpty() || !CanListFolder(FilePath(directory))) {
    OpenTopLevel();
  } else {
    OpenFolder(directory);
  }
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
    if (!index.isValid()) return;
    pendingItem_.clear();
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
  });
}

bool FileBrowser::IsFolderRow(const QModelIndex& index) const {
  if (rows_.sourceModel() != &files_) return true;  // every place is a folder
  return files_.isDir(rows_.mapToSource(index));
}

bool FileBrowser::OpenRow(const QModelIndex& index) {
  if (!index.isValid() || !IsFolderRow(index)) return false;
  const BrowserStep step = OpenFolderRow(Directory(), FilePath(index.data(Qt::DisplayRole).toString()));
  switch (step.Type) {
    case BrowserStep::Kind::TopLevel: OpenTopLevel(); break;
    case BrowserStep::Kind::Folder: OpenFolder(FromFilePath(step.Folder)); break;
    case BrowserStep::Kind::NotOpened: emit FolderNotOpened(FromFilePath(step.Folder)); break;
  }
  return true;
}

void FileBrowser::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    const QModelIndexList selected = selectionModel()->selectedRows(0);
    if (!selected.isEmpty() && OpenRow(selected.front())) return;
    if (!selected.isEmpty()) {  // Enter on a disk queues it, as a double click does
      emit FileDoubleClicked();
      return;
    }
  }
  QTableView::keyPressEvent(event);
}

}  // namespace velmarine
