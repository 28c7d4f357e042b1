// What a benchmark of the PDF export needs: a collection, the program's
// state, a document and the caption font.
#pragma once

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "app/application.h"
#include "bench_support.h"
#include "export/pdf_export.h"
#include "pdf/document.h"

using namespace velmarine::app;
using namespace velmarine::pdf;
using namespace velmarine::render;

namespace velmarine::bench {

struct PdfExportSetup {
  explicit PdfExportSetup(std::size_t disks) : Collection(disks), Font(CaptionFont::LoadRegular8().Value) {}

  // False, with the benchmark skipped, when the sample disks or the font are missing.
  bool Ready(benchmark::State& state) const {
    if (Collection.Empty()) {
      state.SkipWithError("no sample disks at " VELMARINE_CORPUS_DIR);
      return false;
    }
    if (!Font) {
      state.SkipWithError("no caption font");
      return false;
    }
    return true;
  }
  std::string Output() const { return (Collection.Folder() / "collection.pdf").string(); }

  CorpusCollection Collection;
  Application App;
  PdfDocument Pdf;
  std::optional<CaptionFont> Font;
};

}  // namespace velmarine::bench
