#pragma once

// The program's four-part version ("1.0.0.0"), set once in the top
// CMakeLists.txt. Every executable that links this library carries it as a
// marker that UFunction::Versao_Arquivo reads back from the program file.

namespace ulvex {

const char* programVersion();

} // namespace ulvex
