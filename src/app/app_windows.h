#pragma once
// The six windows of the program, created once in start-up order and wired so that every
// switch between them only shows one and hides another.

#include <memory>

namespace koruvan {

class AppSession;
class SealDocument;
class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm6;

class AppWindows
{
public:
    // Sets the application title, then creates the launcher, the editor (which loads the
    // first design), the picture import, seal material, name entry and machine windows.
    AppWindows();
    ~AppWindows();

    // Shows the launcher; its activation renders the thumbnail.
    void start();
    // The program ends from outside (a signal, the desktop session's end): a job running on
    // the machine is stopped, a lifted selection put down and the autosave written, without
    // asking anything.
    void keepWorkBeforeEnd();

    SealDocument &document() { return *document_; }
    AppSession &session() { return *session_; }
    TForm5 &launcher() { return *Form5; }
    TForm1 &editor() { return *Form1; }
    TForm2 &pictureImport() { return *Form2; }
    TForm3 &sealMaterial() { return *Form3; }
    TForm4 &nameEntry() { return *Form4; }
    TForm6 &machine() { return *Form6; }

private:
    void wire();

    std::unique_ptr<SealDocument> document_; // the design, handed to the windows
    std::unique_ptr<AppSession> session_;    // performs the user's actions on it
    std::unique_ptr<TForm5> Form5;
    std::unique_ptr<TForm1> Form1;
    std::unique_ptr<TForm2> Form2;
    std::unique_ptr<TForm3> Form3;
    std::unique_ptr<TForm4> Form4;
    std::unique_ptr<TForm6> Form6;
};

} // namespace koruvan
