// The database server program.
#include "Tools/Ordavest/process/ServerMain.h"

int main(int argc, char** argv) { return ordavest::OrdavestMain(argc, argv); }
