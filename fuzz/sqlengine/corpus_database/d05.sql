INSERT INTO [Municípios] ([Município], Localidade, Regional) SELECT Cidade, Nz(Emissora, 'x'), IIf(CodCid > 1, 1, 0) FROM [Cadastro de Clandestinas] UNION SELECT 'A', 'B', 3
