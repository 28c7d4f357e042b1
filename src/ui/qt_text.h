#pragma once

#include <QFile>
#include <QString>
#include <string>
#include <string_view>

namespace velmarine::ui {

// The program's texts are UTF-8; paths are the file system's bytes.
inline QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string FilePath(const QString& path) { return QFile::encodeName(path).toStdString(); }
inline QString FromFilePath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace velmarine::ui
