#pragma once

// Reading back the PDF files the writer tests make: exact structure checks
// and the verdicts of real readers (qpdf, pdftoppm, pdftotext).

#include <gtest/gtest.h>

#include <string>

#include "support/cli_runner.h"

namespace velmarine::pdftest {

// The folder the PDF tests leave their files in (created on first use).
std::string OutputDir();
// OutputDir() + name.
std::string OutputPath(const std::string& name);

std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

using test::CommandResult;
using test::RunCommand;
// Single-quotes a path for the shell.
std::string Quoted(const std::string& path);

// Every cross-reference entry is 20 bytes and points at the line that opens
// its object, startxref points at "xref", and the trailer's numbers agree.
::testing::AssertionResult HasExactCrossReference(const std::string& pdf);
::testing::AssertionResult PassesQpdfCheck(const std::string& path);
// Renders every page to <path without .pdf>-N.png at a low resolution.
::testing::AssertionResult RendersWithPdftoppm(const std::string& path, int resolution = 36);
// What pdftotext extracts (UTF-8), empty on failure.
std::string ExtractText(const std::string& path);

// The bytes of object n, from "n 0 obj\n" to "endobj\n" inclusive; empty when absent.
std::string ObjectText(const std::string& pdf, int n);
// The bytes of the stream of object n (between "stream\n" and "\nendstream").
std::string StreamOf(const std::string& pdf, int n);
// Byte offset of object n according to the cross-reference table, or -1.
long CrossReferenceOffset(const std::string& pdf, int n);

}  // namespace velmarine::pdftest
