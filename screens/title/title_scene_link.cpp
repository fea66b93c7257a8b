// The splash hands over to the title through the application shell's scene links.

#include "app/scene_links.h"
#include "screens/title/main_screen.h"

std::unique_ptr<engine::Scene> createTitleScene() { return Main_Screen::createScene(); }
