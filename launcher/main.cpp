// velmorastarter: completes staged updates, then starts the main program
// beside it or hands the running one its start argument.
#include "launcherapplication.h"
#include "widgetkit/runguard.h"

int main(int argc, char** argv) {
    RunGuard guard(QStringLiteral("{EAC91550-EB06-462d-81B9-456F13FBDDA3}"));
    LauncherApplication app(argc, argv, 1, &guard);
    return app.exec();
}
