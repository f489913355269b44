// Reads one text per line on standard input and writes its Velto transcription per line, so the
// generator can check its output with the program's own transcriber.
#include "pelkin/parser.h"

#include <iostream>
#include <string>

int main() {
  const pelkin::VeltoTranscriber transcriber;
  std::string line, out;
  while (std::getline(std::cin, line)) {
    pelkin::transcribe_velto(transcriber, line, out);
    std::cout << out << '\n';
  }
}
