extern "C" int _nbSendCommand(const char*) { return -1; }
