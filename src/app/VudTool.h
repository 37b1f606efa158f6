#pragma once
// The application: runs the main window as a modal dialog and ends when it closes.

class QString;

namespace vud {

class CVudToolApp {
public:
    // Runs the editor in the working directory; returns false, as the application then ends.
    bool InitInstance();
    // Renders the main window, started on the working directory's data, into a PNG file without
    // showing it and without saving anything. False when the file cannot be written. Without
    // icons: the picture is taken as the window first shows, and the program ends once it is
    // written, whether or not the icon file has been read.
    bool RenderScreenshot(const QString& pngPath, int pageIndex, bool withIcons = true);
};

}  // namespace vud
