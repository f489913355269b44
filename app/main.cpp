#include "shell/start.h"

int main(int argc, char **argv) { return tovk::start_application(argc, argv); }
