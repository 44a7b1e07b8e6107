// Holds the compiled resources (icons, pictures, manual) of the program.
