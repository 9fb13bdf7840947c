// tessarel-render: gates audio files through the Tessarel plug-in (or any
// VST 2.4 plug-in) offline, loading it exactly as a host does.
#include <string>
#include <vector>

#include "tools/render/app.h"

int main(int argc, char** argv)
{
    return tessarel::render::runApp(std::vector<std::string>(argv + 1, argv + argc), argc > 0 ? argv[0] : "");
}
