#pragma once
// The program's version: printed by --version, written into the package (cmake/install.cmake reads
// it from this line) and into the AppStream release list.
#define LUMI_VERSION "1.0.0"
