/*
 * Buffers text lines and sends them either to a SafeFileWriter or to an open stdio stream, chosen
 * by whether OpenStream set a stream. WriteLine converts and appends CR LF, WriteText gathers
 * bytes, and Flush hands them on once a block fills, so Close must come last to send the tail.
 * Failures on the stream path are kept in streamProblem_ and end further writes.
 */
#include "export/text_file_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "text/text_encoding.h"

namespace velmarine::exporting {

using io::Status;
namespace text_encoding = text::text_encoding;

void TextFileWriter::OpenStream(std::FILE* stream, std::string name) {
  stream_ = stream;
  streamName_ = std::move(name);
  streamProblem_ = {};
}

void TextFileWriter::WriteLine(std::string_view utf8) {
  // Only UTF-8 output passes the text through unchanged; every other encoding goes through the
  // Windows-1252 conversion.
  std::string line = encoding_ == TextFileEncoding::Utf8 ? std::string(utf8) : text_encoding::Utf8ToWindows1252(utf8);
  line += "\r\n";
  WriteText(line);
}

void TextFileWriter::WriteText(std::string_view text) {
  pending_ += text;
  // Block sizes run 4096, 8192, …, doubling six times to the 262144-byte cap.
  if (pending_.size() < block_) return;
  Flush();
  block_ = std::min(2 * block_, kLargestBlock);
}

void TextFileWriter::Flush() {
  const std::string_view text = pending_;
  if (stream_ == nullptr) {
    file_.Write(text);
    pending_.clear();
    return;
  }
  // After a stream failure, gathered text is dropped rather than retried, so the first error is
  // the one reported.
  if (!streamProblem_.Ok() || text.empty()) {
    pending_.clear();
    return;
  }
  if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) {
    const int error = errno;
    streamProblem_ = Status::Failure("cannot write " + streamName_ + ": " + std::strerror(error), error);
  }
  pending_.clear();
}

Status TextFileWriter::Problem() const { return stream_ == nullptr ? file_.Problem() : streamProblem_; }

Status TextFileWriter::Close() {
  Flush();
  if (stream_ == nullptr) return file_.Commit();
  // fflush is skipped once a write has failed, keeping that earlier reason.
  if (streamProblem_.Ok() && std::fflush(stream_) != 0) {
    const int error = errno;
    streamProblem_ = Status::Failure("cannot write " + streamName_ + ": " + std::strerror(error), error);
  }
  return streamProblem_;
}

}  // namespace velmarine::exporting
