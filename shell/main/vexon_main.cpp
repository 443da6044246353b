// Stravelin (Vexon): the board layout editor.
int main() { return 0; }
